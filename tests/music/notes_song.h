// A song whose notes are known: a scale on voice 0 (its last note an octave
// lower on the F-number, played an octave up by the carrier's multiplier),
// a chord on voices 1 to 3, a rest, and a bass drum hit in rhythm mode.
// 2800 ticks, 5 seconds at 560 ticks a second.
#pragma once
#include <vector>

#include "music/opl_pitch.h"
#include "music/song_bytes.h"
#include "music/song_notes.h"

struct ExpectedNote {
  int voice;
  int64_t start;
  int64_t length;
  double pitch;  // MIDI note; 0 for the drum
};

inline const std::vector<ExpectedNote>& notesSongNotes() {
  static const std::vector<ExpectedNote> notes = {
      {0, 0, 280, 60},   {0, 280, 280, 62},  {0, 560, 280, 64}, {0, 840, 280, 65},
      {0, 1120, 280, 67}, {1, 1400, 560, 60}, {2, 1400, 560, 64}, {3, 1400, 560, 67},
      {kRhythmLane, 2520, 140, 0},
  };
  return notes;
}
constexpr int64_t kNotesSongTicks = 2800;
constexpr int64_t kNotesSongRestStart = 1960;  // nothing sounds from here to the drum
constexpr int64_t kNotesSongRestEnd = 2520;

inline Bytes notesSongRecords() {
  std::vector<ImfRecord> r;
  auto keyOn = [&](int voice, OplPitch p, int16_t delay) {
    r.push_back({static_cast<uint8_t>(0xA0 + voice), fnumLowByte(p), 0});
    r.push_back({static_cast<uint8_t>(0xB0 + voice), keyBlockByte(p, true), delay});
  };
  auto keyOff = [&](int voice, OplPitch p, int16_t delay) {
    r.push_back({static_cast<uint8_t>(0xB0 + voice), keyBlockByte(p, false), delay});
  };
  // Carriers of voices 0 to 3 (operators 3, 4, 5 and 11) at multiplier 1.
  for (uint8_t op : {0x03, 0x04, 0x05, 0x0B}) r.push_back({static_cast<uint8_t>(0x20 + op), 0x01, 0});
  for (int note : {60, 62, 64, 65}) {
    const OplPitch p = oplPitchForNote(note);
    keyOn(0, p, 280);
    keyOff(0, p, 0);
  }
  // G4 as G3's F-number on a carrier at multiplier 2.
  r.push_back({0x23, 0x02, 0});
  const OplPitch g3 = oplPitchForNote(55);
  keyOn(0, g3, 280);
  keyOff(0, g3, 0);
  const int chord[] = {60, 64, 67};
  for (int v = 1; v <= 3; ++v) keyOn(v, oplPitchForNote(chord[v - 1]), v == 3 ? 560 : 0);
  for (int v = 1; v <= 3; ++v) keyOff(v, oplPitchForNote(chord[v - 1]), v == 3 ? 560 : 0);
  // Rhythm mode, then the bass drum for a quarter of a second.
  r.push_back({0xBD, 0x20, 0});
  r.push_back({0xBD, 0x30, 140});
  r.push_back({0xBD, 0x20, 140});
  return recordsOf(r);
}
