// One entry of a sound file rendered exactly as the player sounds it: the
// recording that the render export writes and that voxtram plays.
#pragma once
#include <cstdint>
#include <vector>

#include "audio/song_render.h"
#include "platform/bytes.h"

// How an entry's data sounds.
enum class RenderKind {
  PcSpeakerBytes,  // one byte per step, the closing byte last (AUDIOT layout)
  PcSpeakerWords,  // Keen 1-3 tone words up to the end word FFFF
  AdLib,           // note bytes, the closing byte last, with the entry's instrument
  Song,            // IMF song data, type 0 or 1
};

struct EntryToRender {
  RenderKind kind = RenderKind::PcSpeakerBytes;
  Bytes data;        // as the archive stores it
  Bytes instrument;  // AdLib: the instrument bytes, the octave (block) at index 16
  int songTempo = kKeenSongTempo;
};

// The samples (16-bit mono at kSampleRate). A song longer than maxSamples
// gives TooLong and no samples; empty data gives no samples.
SongSamples renderEntry(const EntryToRender& entry, uint64_t maxSamples = kMaxWholeSongSamples);
