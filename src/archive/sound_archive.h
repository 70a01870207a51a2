// The sound archive: every sound of the opened file as a fixed table of
// entries, with the counters that say which entries are PC speaker sounds,
// AdLib sounds, reserved chunks and IMF songs.
#pragma once
#include <array>
#include <cstdint>
#include <optional>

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
  // An SND record below the flag the game reads data for (a placeholder)
  // still points at bytes of its own, such as Keen 1's D0 07 FF FF: they are
  // kept with the flag byte, so a save writes the record back as it was.
  // Empty for every other entry, and no longer used once the entry has data.
  Bytes placeholderBytes{};
  uint8_t placeholderFlag = 0;
  // An AUDIOT chunk too short to hold a sound or a song (none at all, or
  // Wolfenstein's "!ID!" mark), as stored: a save writes it back so, as long
  // as the entry has no data.
  std::optional<Bytes> shortChunk{};
};

// What an SND bank holds besides its records, kept so that a save writes an
// unchanged bank back byte for byte: the header as read (the value at offset
// 8 and the bytes after it differ between games), how far its 16-bit length
// stood from the end of the last sound, and bytes past that end.
struct SndLayout {
  bool read = false;
  Bytes header;             // the 16 header bytes as read
  int64_t lengthAfterEnd = 0;  // the length field less the end of the last sound
  Bytes tail;               // the bytes past the end of the last sound
};

// What uncompressed AUDIOT data holds outside its chunks, kept for the same
// reason: Duke Nukem II's file ends with "!ID!" past every chunk, and its
// header's closing offset stands 4 bytes below the offset of the empty
// chunks before it.
struct AudioLayout {
  bool read = false;              // the archive was read from a file (not rebuilt)
  Bytes tail;                     // the bytes past the largest offset
  uint32_t closingBelowEnd = 0;   // how far the closing offset stood below the largest one
};

struct SoundArchive {
  // One slot more than the capacity: a lone IMF file keeps its song at index
  // entryCount, which must stay addressable.
  std::array<SoundEntry, kMaxEntries + 1> entries{};
  int16_t entryCount = 0;
  int32_t pcCount = 0;
  int32_t firstSong = 0;
  int32_t songCount = 0;
  SndLayout sndLayout;      // SND banks only
  AudioLayout audioLayout;  // uncompressed AUDIOT data only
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
