// VGM files for the YM3812 (OPL2): the sample-exact register log that
// chiptune players and game music archives play.
#pragma once
#include <string>

#include "audio/opl_writes.h"
#include "platform/bytes.h"

// The YM3812's clock on an AdLib card, in Hz.
constexpr uint32_t kYm3812Clock = 3579545;
constexpr uint32_t kVgmSampleRate = 44100;

// The texts of the GD3 tag (English fields; the Japanese ones stay empty).
struct VgmTags {
  std::string track;  // the song's or sound's name
  std::string game;
  std::string system = "IBM PC (AdLib)";
  std::string author;
  std::string converter = "Ombrelix";
  std::string notes;
};

// A VGM 1.51 file of the writes: each at sample floor(at x 44100 /
// perSecond), the total sample count of the length, no loop, and the GD3
// tag. Writes to a second bank are not the YM3812's and are left out.
Bytes writeVgmFile(const OplWrites& writes, const VgmTags& tags);
