// The notes of an IMF song, voice by voice, as the OPL2 plays them: what the
// song view draws and the picture command writes. Pure routines.
//
// - Voices: the nine melodic voices of the OPL2. A note starts where bit 5
//   (key-on) of B0+voice turns on and ends where it turns off; its pitch is
//   that of the F-number (A0+voice and the low 2 bits of B0+voice) and the
//   block (bits 2-4 of B0+voice), times the frequency multiplier of the
//   voice's carrier (the low 4 bits of 20+operator: 1/2, 1, 2 ... 10, 10,
//   12, 12, 15, 15), which is the pitch the voice sounds.
// - Instants: the writes up to one with a delay happen at one tick, as in the
//   MIDI conversion: a key-off and key-on there start a new note, a key-on
//   and key-off there make a note of length 0, and an F-number written in
//   two halves is one pitch. A new pitch while the key is held ends the note
//   and starts one at the new pitch.
// - Rhythm mode (BD bit 5): voices 6 to 8 belong to the drums; bits 4 to 0
//   of BD key the bass drum, snare, tom-tom, cymbal and hi-hat, which come
//   as notes of their own lane.
// - Time: the delays read unsigned, as the games read them.
#pragma once
#include <cstdint>
#include <vector>

#include "music/opl_bank.h"
#include "platform/bytes.h"

// The lane of the rhythm-mode drums, after the nine voices.
constexpr int kRhythmLane = kOplVoices;

enum class Drum { None, BassDrum, Snare, TomTom, Cymbal, HiHat };

struct SongNote {
  int voice = 0;  // 0-8, or kRhythmLane
  Drum drum = Drum::None;
  int64_t startTick = 0;
  int64_t lengthTicks = 0;
  double pitch = 0;  // fractional MIDI note (69 = A4 = 440 Hz); 0 for a drum
};

struct SongNotes {
  std::vector<SongNote> notes;  // by start, then by lane
  int64_t totalTicks = 0;       // the sum of the delays
  bool rhythm = false;          // whether any drum sounds
};

SongNotes songNotes(const Bytes& songRecords);

// The frequency multiplier of a 20+operator value.
double operatorMultiplier(uint8_t characteristic);
