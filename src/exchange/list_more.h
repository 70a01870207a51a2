// LISTMORE.DAT, written beside LIST.TXT and LIST.DAT by an export of all: what
// those two cannot say, so that a rebuild from an unchanged export gives back
// the archive exactly. LIST.TXT adds a zero byte to every name it quotes and
// lists no entry without data (Keen 1's "__UnNamed__" slots and their
// priorities, the names of empty AUDIOT chunks); the rebuild derives the
// counters from the highest index listed (an archive whose last PC speaker
// sounds or last song are empty comes back shorter); LIST.DAT's game row
// gives the extension and the form (AUDIOT.WL1 of Wolfenstein 3-D would come
// back as .WL3). LIST.DAT's own layout stays as other tools read it.
//
// Layout, little-endian:
//   0   4  "OMLM"
//   4   1  1, the layout's version
//   5   1  LIST.DAT's game byte        6  1  LIST.DAT's type byte
//   7   1  the sound form (1 byte form, 2 word form)
//   8   2  entryCount   10  2  pcCount   12  2  firstSong   14  2  songCount
//   16  8  the same four counters as a rebuild derives them from the
//          unchanged LIST.TXT and LIST.DAT
//   24  1  n, then n bytes: the extension of the exported file (".WL1")
//   then for every entry from 0 to entryCount - 1: the priority (signed
//   32-bit), the length of the name (32-bit) and the name's bytes.
// Version 2 goes on with what the file held besides its sounds, so that the
// rebuild writes the same bytes the file had:
//   1  n, then n bytes: the exported file's own name ("DUKE1.DN1")
//   for every entry: the placeholder flag (1 byte), its bytes (32-bit length
//   and bytes), then 1 when the entry was a short AUDIOT chunk and its bytes
//   (32-bit length and bytes), else 0
//   the SND layout: 1 when read, the header (1-byte length and bytes), the
//   length's distance from the end of the sounds (signed 32-bit), the tail
//   (32-bit length and bytes)
//   the AUDIOT layout: 1 when read, the tail (32-bit length and bytes), the
//   closing offset's distance below the largest (32-bit)
// Version 1 files are still read; they bring none of this.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "archive/archive_type.h"
#include "archive/sound_archive.h"
#include "platform/bytes.h"

constexpr char kListMoreName[] = "LISTMORE.DAT";

// An archive's counters as LISTMORE.DAT keeps them.
struct ArchiveCounts {
  int16_t entryCount = 0;
  int32_t pcCount = 0;
  int32_t firstSong = 0;
  int32_t songCount = 0;
  bool operator==(const ArchiveCounts&) const = default;
};
ArchiveCounts countsOf(const SoundArchive& archive);
void setCounts(SoundArchive& archive, const ArchiveCounts& counts);

struct ListMoreEntry {
  int32_t priority = 0;
  Bytes name;
  Bytes placeholderBytes{};
  uint8_t placeholderFlag = 0;
  std::optional<Bytes> shortChunk{};
};

struct ListMore {
  uint8_t gameByte = 0;
  uint8_t typeByte = 0;
  SoundForm soundForm = SoundForm::Byte;
  ArchiveCounts counts;        // of the exported archive
  ArchiveCounts listedCounts;  // as a rebuild derives them from the list files alone
  std::string extension;
  std::vector<ListMoreEntry> entries;  // one per entry of the exported archive
  bool hasLayout = false;  // version 2: the fields below were read
  std::string fileName;    // the exported file's own name
  SndLayout sndLayout;
  AudioLayout audioLayout;
};

Bytes listMoreBytes(const ListMore& more);
// The file's content when it is whole and of this layout; nothing otherwise
// (a damaged or foreign file is not used).
std::optional<ListMore> parseListMore(const Bytes& file);
// Whether the file belongs to that LIST.DAT: the same game and type bytes and
// entry count.
bool describesListDat(const ListMore& more, const Bytes& listDat);
