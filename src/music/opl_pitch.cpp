#include "music/opl_pitch.h"

#include <algorithm>
#include <cmath>

double oplFrequency(OplPitch pitch) { return pitch.fnum * kOplSampleRate / std::ldexp(1.0, 20 - pitch.block); }

OplPitch oplPitchForFrequency(double hz) {
  if (!(hz > 0)) return {0, 0};
  for (int block = 0; block <= kMaxBlock; ++block) {
    const double fnum = std::round(hz * std::ldexp(1.0, 20 - block) / kOplSampleRate);
    if (fnum <= kMaxFnum) return {std::max(1, static_cast<int>(fnum)), block};
  }
  return {kMaxFnum, kMaxBlock};
}

double frequencyOfNote(double note) { return 440.0 * std::exp2((note - 69.0) / 12.0); }

double noteOfFrequency(double hz) { return hz > 0 ? 69.0 + 12.0 * std::log2(hz / 440.0) : -1000.0; }

OplPitch oplPitchForNote(double note) { return oplPitchForFrequency(frequencyOfNote(note)); }

double noteOfOplPitch(OplPitch pitch) { return noteOfFrequency(oplFrequency(pitch)); }

int nearestSemitone(double note) { return static_cast<int>(std::lround(note)); }

double centsFromSemitone(double note) { return (note - nearestSemitone(note)) * 100.0; }

uint8_t fnumLowByte(OplPitch pitch) { return static_cast<uint8_t>(pitch.fnum & 0xFF); }

uint8_t keyBlockByte(OplPitch pitch, bool keyOn) {
  return static_cast<uint8_t>((keyOn ? kKeyOnBit : 0) | ((pitch.block & 7) << 2) | ((pitch.fnum >> 8) & 3));
}

OplPitch pitchOfRegisters(uint8_t a0, uint8_t b0) { return {a0 | ((b0 & 3) << 8), (b0 >> 2) & 7}; }
