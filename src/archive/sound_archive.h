// The sound archive: every sound of the opened file as a fixed table of
// entries, with the counters that say which entries are PC speaker sounds,
// AdLib sounds, reserved chunks and IMF songs.
#pragma once
#include <array>
#include <cstdint>

#include "platform/bytes.h"

constexpr int kMaxEntries = 399;
constexpr int kInstrumentBytes = 17;
constexpr int32_t kNoSongs = 4000;  // firstSong of the Keen 1-3 family

enum class SoundKind { PcSpeaker, AdLib, Reserved, ImfSong };

struct SoundEntry {
  Bytes data;
  int32_t priority = 0;
  Bytes name;
  Bytes instrument;  // 17 bytes (AdLibInstrument) or empty
};

struct SoundArchive {
  // One slot more than the capacity: a lone IMF file keeps its song at index
  // entryCount, which must stay addressable.
  std::array<SoundEntry, kMaxEntries + 1> entries{};
  int16_t entryCount = 0;
  int32_t pcCount = 0;
  int32_t firstSong = 0;
  int32_t songCount = 0;
};

SoundKind kindOf(const SoundArchive& archive, int index);
// The text of a name before its first zero byte; empty when it has none.
Bytes visibleName(const Bytes& name);

// Word form only: a new last entry "New_Sound" (one tone, priority 80),
// when the archive has more than one entry and room for one more.
void appendSound(SoundArchive& archive);
// Word form only: drops the last entry when more than one is left.
void removeLastSound(SoundArchive& archive);
// Byte form only: the first song becomes the last reserved entry.
void removeFirstSong(SoundArchive& archive);
// Puts a song into the slot right before the first song.
void insertSongBeforeFirst(SoundArchive& archive, const Bytes& song);
