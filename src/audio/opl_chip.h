// One emulated OPL2 producing mono samples at kSampleRate: AdPlug's Nuked
// OPL3 emulator left in its OPL2 mode. Only the first register bank is ever
// written, so the OPL3 mode bit (register 105) stays 0.
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "audio/sample_rate.h"

class CNemuopl;

struct NemuoplDeleter {
  void operator()(CNemuopl* emulator) const;
};

// Each chip is an emulator of its own: Nuked OPL3 keeps all of a chip's
// state in its opl3_chip, and its tables are constants (the two tables of
// envelope routines, though not declared const, are never written), so
// chips on different threads share nothing and may render at once.
struct OplChip {
  std::unique_ptr<CNemuopl, NemuoplDeleter> emulator;
  // Register 01 bit 5, waveform select enable: the emulator ignores it (an
  // OPL3 always has its waveforms), so it is applied here.
  bool waveSelect = false;
  // Registers E0..F5 as last written, applied when waveform select comes on.
  std::array<uint8_t, 0x16> waveforms{};
  std::vector<short> stereo;  // the emulator writes interleaved left/right
};

// A chip after reset: every register 0.
OplChip startOplChip();
// A write to register `reg` (00..FF) of the first bank.
void writeOpl(OplChip& chip, uint8_t reg, uint8_t value);
// The next out.size() samples at the emulator's own level (one voice at full
// volume peaks near 4085).
void renderOpl(OplChip& chip, std::span<int16_t> out);
