#include "music/opl_bank.h"

#include <cstdlib>

namespace {

int operatorDistance(const OplOperatorRegisters& a, const OplOperatorRegisters& b, bool withLevel) {
  int d = 0;
  auto field = [&](int x, int y, int shift, int mask, int weight) { d += weight * std::abs(((x >> shift) & mask) - ((y >> shift) & mask)); };
  field(a.characteristic, b.characteristic, 0, 0x0F, 2);  // frequency multiplier
  for (int bit = 4; bit < 8; ++bit) field(a.characteristic, b.characteristic, bit, 1, 3);
  field(a.scaleLevel, b.scaleLevel, 6, 3, 1);
  if (withLevel) field(a.scaleLevel, b.scaleLevel, 0, 0x3F, 1);
  field(a.attackDecay, b.attackDecay, 4, 0x0F, 1);
  field(a.attackDecay, b.attackDecay, 0, 0x0F, 1);
  field(a.sustainRelease, b.sustainRelease, 4, 0x0F, 1);
  field(a.sustainRelease, b.sustainRelease, 0, 0x0F, 1);
  d += a.waveform % 4 != b.waveform % 4 ? 4 : 0;
  return d;
}

}  // namespace

int keyToFnumNote(const OplBankInstrument& instrument) { return instrument.noteOffset + kBankNoteShift; }

int percussionInstrument(int key) {
  return key >= kFirstPercussionKey && key <= kLastPercussionKey ? kGenMidiMelodicCount + key - kFirstPercussionKey : -1;
}

int nearestMelodicInstrument(const OplBankInstrument& registers) {
  int best = 0, bestDistance = -1;
  for (int i = 0; i < kGenMidiMelodicCount; ++i) {
    const OplBankInstrument& b = kGenMidiBank[i];
    if (b.fixedPitch) continue;
    int d = operatorDistance(registers.modulator, b.modulator, true) + operatorDistance(registers.carrier, b.carrier, false);
    d += 2 * std::abs(((registers.feedbackConnection >> 1) & 7) - ((b.feedbackConnection >> 1) & 7));
    d += (registers.feedbackConnection & 1) != (b.feedbackConnection & 1) ? 8 : 0;
    if (bestDistance < 0 || d < bestDistance) {
      best = i;
      bestDistance = d;
    }
  }
  return best;
}
