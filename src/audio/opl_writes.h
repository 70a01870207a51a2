// Register writes to an OPL chip at their times: what a capture of the chip
// holds (DRO, VGM), made from a song's records or from an AdLib sound as the
// game plays it, and read back from a capture.
#pragma once
#include <cstdint>
#include <vector>

struct OplWrite {
  uint64_t at = 0;  // in units of OplWrites::perSecond from the start
  uint8_t reg = 0;
  uint8_t value = 0;
  // The second register bank of an OPL3 (registers 100-1FF), or the second
  // chip of a dual OPL2.
  bool secondBank = false;
};

struct OplWrites {
  std::vector<OplWrite> writes;  // in time order
  uint64_t length = 0;           // when the sound ends, at or after the last write
  uint64_t perSecond = 1;        // time units a second: ticks, note steps, ms or samples
};
