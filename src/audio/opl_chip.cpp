#include "audio/opl_chip.h"

#include <adplug/nemuopl.h>

#include <algorithm>

namespace {

constexpr uint8_t kTestWaveSelect = 0x01;
constexpr uint8_t kWaveSelectBit = 0x20;
constexpr uint8_t kFirstWaveform = 0xE0;
constexpr uint8_t kLastWaveform = 0xF5;
// The emulator is fed in pieces of this many samples so its scratch buffer
// stays small however much is asked for.
constexpr size_t kPieceSamples = 1024;

}  // namespace

void NemuoplDeleter::operator()(CNemuopl* emulator) const { delete emulator; }

OplChip startOplChip() {
  OplChip chip;
  chip.emulator.reset(std::make_unique<CNemuopl>(kSampleRate).release());
  chip.emulator->init();
  chip.stereo.resize(2 * kPieceSamples);
  return chip;
}

void writeOpl(OplChip& chip, uint8_t reg, uint8_t value) {
  if (reg >= kFirstWaveform && reg <= kLastWaveform) {
    chip.waveforms[reg - kFirstWaveform] = value;
    chip.emulator->write(reg, chip.waveSelect ? value : 0);
    return;
  }
  chip.emulator->write(reg, value);
  if (reg != kTestWaveSelect) return;
  const bool waveSelect = (value & kWaveSelectBit) != 0;
  if (waveSelect == chip.waveSelect) return;
  chip.waveSelect = waveSelect;
  // Only operators with a waveform other than the sine need telling; each
  // write takes the emulator's bus time, as on the card.
  for (size_t i = 0; i < chip.waveforms.size(); ++i)
    if (chip.waveforms[i] != 0)
      chip.emulator->write(static_cast<int>(kFirstWaveform + i), waveSelect ? chip.waveforms[i] : 0);
}

void renderOpl(OplChip& chip, std::span<int16_t> out) {
  while (!out.empty()) {
    const size_t n = std::min(out.size(), kPieceSamples);
    chip.emulator->update(chip.stereo.data(), static_cast<int>(n));
    // In OPL2 mode both sides carry every channel; the right one comes a
    // chip cycle late, so the left is the mono signal.
    for (size_t i = 0; i < n; ++i) out[i] = chip.stereo[2 * i];
    out = out.subspan(n);
  }
}
