// Note pitch on the OPL2: the 10-bit F-number and 3-bit block of registers
// A0-A8 and B0-B8, frequency = fnum * 49716 / 2^(20 - block), and MIDI note
// numbers (69 = A4 = 440 Hz) as fractional semitones. Pure routines.
#pragma once
#include <cstdint>

// The OPL2's sample rate: its 14.31818 MHz clock divided by 288.
constexpr double kOplSampleRate = 49716.0;
constexpr int kMaxFnum = 1023;
constexpr int kMaxBlock = 7;

struct OplPitch {
  int fnum = 0;   // 0-1023
  int block = 0;  // 0-7
};

double oplFrequency(OplPitch pitch);
// The F-number and block nearest to the frequency: the lowest block whose
// F-number still fits in 10 bits, which keeps the F-number at 512 or more
// (from 24.3 Hz up) and the error below 1.7 cents. Frequencies beyond the
// chip's range give the nearest pitch it has.
OplPitch oplPitchForFrequency(double hz);

double frequencyOfNote(double note);
// The fractional MIDI note of a frequency; -1000 for 0 Hz and below.
double noteOfFrequency(double hz);
OplPitch oplPitchForNote(double note);
double noteOfOplPitch(OplPitch pitch);

int nearestSemitone(double note);
// The cents from the nearest semitone to the note, -50 to 50.
double centsFromSemitone(double note);

// Register values: A0+voice holds the F-number's low 8 bits; B0+voice holds
// key-on (bit 5), the block (bits 2-4) and the F-number's high 2 bits.
uint8_t fnumLowByte(OplPitch pitch);
uint8_t keyBlockByte(OplPitch pitch, bool keyOn);
OplPitch pitchOfRegisters(uint8_t a0, uint8_t b0);
constexpr uint8_t kKeyOnBit = 0x20;
