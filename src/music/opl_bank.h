// A General MIDI instrument bank for the OPL2: one two-operator voice per
// instrument, as register values. The table itself is generated at build time
// from the GENMIDI lump of Freedoom (see tools/genmidi_gen.cpp).
#pragma once
#include <array>
#include <cstdint>

// The values of one operator's registers (added to the operator's offset).
struct OplOperatorRegisters {
  uint8_t characteristic = 0;  // 0x20: tremolo, vibrato, sustain, KSR, multiplier
  uint8_t scaleLevel = 0;      // 0x40: key scale level (bits 6-7), total level (bits 0-5)
  uint8_t attackDecay = 0;     // 0x60
  uint8_t sustainRelease = 0;  // 0x80
  uint8_t waveform = 0;        // 0xE0
};

struct OplBankInstrument {
  OplOperatorRegisters modulator;
  OplOperatorRegisters carrier;
  uint8_t feedbackConnection = 0;  // 0xC0: feedback (bits 1-3), additive connection (bit 0)
  bool fixedPitch = false;         // plays fixedNote whatever key it is given
  uint8_t fixedNote = 0;
  int16_t noteOffset = 0;          // semitones added to the key of pitched instruments
  const char* name = "";
};

constexpr int kOplVoices = 9;
// The operator offset of each voice's modulator; its carrier is 3 further on.
constexpr std::array<uint8_t, kOplVoices> kVoiceModulatorOffset = {0, 1, 2, 8, 9, 10, 16, 17, 18};

constexpr int kGenMidiInstrumentCount = 175;
constexpr int kGenMidiMelodicCount = 128;
// Instruments 128 to 174 are the percussion of MIDI channel 10, keys 35 to 81.
constexpr int kFirstPercussionKey = 35;
constexpr int kLastPercussionKey = 81;

extern const std::array<OplBankInstrument, kGenMidiInstrumentCount> kGenMidiBank;

// The semitones from a key to the F-number's note on a pitched instrument:
// its note offset plus 12, since the bank's offsets are made for a note table
// an octave above MIDI's note numbers (that of the Doom sound code the bank
// comes from). Most instruments (offset -12) thus get their key's own
// F-number; the few with offset 0, whose carriers multiply by 1/2, one an
// octave higher, so that all sound at the key. Fixed notes shift by 12 too.
int keyToFnumNote(const OplBankInstrument& instrument);
constexpr int kBankNoteShift = 12;

// The bank index of a channel-10 key, or -1 for a key the bank has no drum for.
int percussionInstrument(int key);
// The melodic instrument (0-127) whose registers are closest to the given
// ones, by the sum of the differences of their fields (multiplier, envelope
// rates and levels, waveform, feedback and connection). The carrier's total
// level does not count, since it carries the note's loudness; fixed-pitch
// instruments never match.
int nearestMelodicInstrument(const OplBankInstrument& registers);
