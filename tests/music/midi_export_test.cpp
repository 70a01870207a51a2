#include "music/midi_export.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <tuple>
#include <vector>

#include "fixtures_midi.h"
#include "music/imf_voices.h"
#include "music/midi_file.h"
#include "music/midi_import.h"
#include "music/opl_bank.h"
#include "music/song_bytes.h"

namespace {

constexpr int kGuitar = 24;

// Voice 0 set up as the bank's guitar (carrier at full level).
std::vector<ImfRecord> guitarOnVoiceZero() {
  const OplBankInstrument& g = kGenMidiBank[kGuitar];
  return {{0x20, g.modulator.characteristic, 0}, {0x40, g.modulator.scaleLevel, 0}, {0x60, g.modulator.attackDecay, 0},
          {0x80, g.modulator.sustainRelease, 0}, {0xE0, g.modulator.waveform, 0},   {0x23, g.carrier.characteristic, 0},
          {0x43, g.carrier.scaleLevel, 0},       {0x63, g.carrier.attackDecay, 0},  {0x83, g.carrier.sustainRelease, 0},
          {0xE3, g.carrier.waveform, 0},         {0xC0, g.feedbackConnection, 0}};
}

Bytes songOf(std::vector<ImfRecord> tail) {
  std::vector<ImfRecord> r = guitarOnVoiceZero();
  r.insert(r.end(), tail.begin(), tail.end());
  return recordsOf(r);
}

// (tick, kind, key): the note-ons (0x90), note-offs (0x80) and bends (0xE0,
// with the bend value as key) the MIDI file holds, in time order.
using NoteEvent = std::tuple<int64_t, int, int>;
std::vector<NoteEvent> notesOf(const Bytes& midi, int rate) {
  const MidiFileContent c = readMidiFile(midi);
  EXPECT_EQ(c.error, MidiReadError::None);
  EXPECT_EQ(c.tracksCutShort, 0);
  std::vector<NoteEvent> out;
  for (const MidiChannelEvent& e : c.events) {
    const int kind = e.status & 0xF0;
    const int64_t tick = std::llround(e.seconds * rate);
    if (kind == 0x90 && e.data2 > 0) out.push_back({tick, 0x90, e.data1});
    if (kind == 0x80 || (kind == 0x90 && e.data2 == 0)) out.push_back({tick, 0x80, e.data1});
    if (kind == 0xE0) out.push_back({tick, 0xE0, e.data1 | (e.data2 << 7)});
  }
  return out;
}

TEST(MidiExport, OneNoteSongByteForByte) {
  ASSERT_EQ(nearestMelodicInstrument(kGenMidiBank[kGuitar]), kGuitar);
  // A4 (F-number 580, block 4) for one second at 560 ticks a second.
  const Bytes song = songOf({{0xA0, 0x44, 0}, {0xB0, 0x32, 560}, {0xB0, 0x12, 0}});
  const Bytes expected = Bytes("MThd\0\0\0\x06\0\x01\0\x02\x01\x18", 14) +
                         // Tempo track: 120 beats a minute, 280 pulses a quarter; ends at 560.
                         Bytes("MTrk\0\0\0\x0C\0\xFF\x51\x03\x07\xA1\x20\x84\x30\xFF\x2F\0", 20) +
                         Bytes("MTrk\0\0\0\x3B", 8) + Bytes("\0\xFF\x03\x0B", 4) + "OPL voice 1" +
                         // RPN 0 = 2 semitones, then no RPN.
                         Bytes("\0\xB0\x65\0\0\xB0\x64\0\0\xB0\x06\x02\0\xB0\x26\0\0\xB0\x65\x7F\0\xB0\x64\x7F", 24) +
                         // Program 24; 580 at block 4 is 439.99 Hz, 0.03 cents flat: bend 8191.
                         Bytes("\0\xC0\x18\0\xE0\x7F\x3F\0\x90\x45\x7F\x84\x30\x80\x45\0\0\xFF\x2F\0", 20);
  EXPECT_EQ(convertImfToMidi(song, 560), expected);
}

TEST(MidiExport, TempoMakesTheFileAsLongAsTheSong) {
  const Bytes song = songOf({{0xA0, 0x44, 0}, {0xB0, 0x32, 1000}, {0xB0, 0x12, 234}});
  struct Case {
    int rate;
    Bytes division;
    Bytes tempo;
  } const cases[] = {
      {560, Bytes("\x01\x18", 2), Bytes("\x07\xA1\x20", 3)},
      {700, Bytes("\x01\x5E", 2), Bytes("\x07\xA1\x20", 3)},
      {280, Bytes("\x00\x8C", 2), Bytes("\x07\xA1\x20", 3)},
      {555, Bytes("\x02\x2B", 2), Bytes("\x0F\x42\x40", 3)},  // odd: one pulse a tick at 60 beats
  };
  for (const Case& c : cases) {
    const Bytes midi = convertImfToMidi(song, c.rate);
    EXPECT_EQ(midi.substr(12, 2), c.division) << c.rate;
    EXPECT_EQ(midi.substr(26, 3), c.tempo) << c.rate;
    EXPECT_NEAR(readMidiFile(midi).lengthSeconds, 1234.0 / c.rate, 1e-9) << c.rate;
    EXPECT_EQ(notesOf(midi, c.rate).back(), NoteEvent(1000, 0x80, 69)) << c.rate;
  }
}

TEST(MidiExport, KeyChangesWithinOneInstant) {
  const uint8_t a4 = 0x44, b4on = 0x32, b4off = 0x12;
  struct Case {
    const char* what;
    std::vector<ImfRecord> records;
    std::vector<NoteEvent> notes;  // bends left out
  } const cases[] = {
      {"key-off and key-on at one instant start a new note",
       {{0xA0, a4, 0}, {0xB0, b4on, 100}, {0xB0, b4off, 0}, {0xB0, b4on, 100}, {0xB0, b4off, 0}},
       {{0, 0x90, 69}, {100, 0x80, 69}, {100, 0x90, 69}, {200, 0x80, 69}}},
      {"a jump of more than 2 semitones while held is a new note",
       // A4 to A5 by the block.
       {{0xA0, a4, 0}, {0xB0, b4on, 100}, {0xB0, 0x36, 100}, {0xB0, 0x16, 0}},
       {{0, 0x90, 69}, {100, 0x80, 69}, {100, 0x90, 81}, {200, 0x80, 81}}},
      {"a key-on and key-off at one instant",
       {{0xA0, a4, 0}, {0xB0, b4on, 0}, {0xB0, b4off, 50}, {0xB0, b4on, 50}, {0xB0, b4off, 0}},
       {{0, 0x90, 69}, {0, 0x80, 69}, {50, 0x90, 69}, {100, 0x80, 69}}},
      {"delays are unsigned",
       {{0xA0, a4, 0}, {0xB0, b4on, static_cast<int16_t>(0xA000)}, {0xB0, b4off, 0}},
       {{0, 0x90, 69}, {0xA000, 0x80, 69}}},
      {"a note still held at the end ends there",
       {{0xA0, a4, 0}, {0xB0, b4on, 300}},
       {{0, 0x90, 69}, {300, 0x80, 69}}},
  };
  for (const Case& c : cases) {
    std::vector<NoteEvent> notes = notesOf(convertImfToMidi(songOf(c.records), 560), 560);
    notes.erase(std::remove_if(notes.begin(), notes.end(), [](const NoteEvent& n) { return std::get<1>(n) == 0xE0; }), notes.end());
    EXPECT_EQ(notes, c.notes) << c.what;
  }
  // A4 to A#4 while the key is held, written as F-number 307 at block 5 in two
  // halves (the low byte alone would be 0x233 at block 4, half a semitone
  // down): one bend of a semitone up, not a new note.
  const std::vector<NoteEvent> bent =
      notesOf(convertImfToMidi(songOf({{0xA0, a4, 0}, {0xB0, b4on, 100}, {0xA0, 0x33, 0}, {0xB0, 0x35, 100}, {0xB0, 0x15, 0}}), 560), 560);
  ASSERT_EQ(bent.size(), 4u);
  EXPECT_EQ(bent[0], NoteEvent(0, 0xE0, 8191));
  EXPECT_EQ(bent[1], NoteEvent(0, 0x90, 69));
  EXPECT_EQ(std::get<0>(bent[2]), 100);
  EXPECT_EQ(std::get<1>(bent[2]), 0xE0);
  EXPECT_NEAR(std::get<2>(bent[2]), 8192 + 4096, 82);  // within 2 cents
  EXPECT_EQ(bent[3], NoteEvent(200, 0x80, 69));
}

// More than 2^28 ticks (5.5 days at 560) between two events: the pause
// cannot be one delta of the file, and still reads back whole.
TEST(MidiExport, VeryLongPausesReadBackWhole) {
  std::vector<ImfRecord> tail = {{0xA0, 0x44, 0}, {0xB0, 0x32, 32767}};
  for (int i = 0; i < 8200; ++i) tail.push_back({0, 0, 32767});
  tail.push_back({0xB0, 0x12, 0});
  const int64_t end = 8201LL * 32767;
  const Bytes midi = convertImfToMidi(songOf(tail), 560);
  std::vector<NoteEvent> notes = notesOf(midi, 560);
  ASSERT_FALSE(notes.empty());
  EXPECT_EQ(notes.back(), NoteEvent(end, 0x80, 69));
  EXPECT_NEAR(readMidiFile(midi).lengthSeconds, end / 560.0, 1e-6);
}

TEST(MidiExport, RhythmModeDrumsGoToChannelTen) {
  const Bytes song = recordsOf({{0xBD, 0x20, 0}, {0xBD, 0x30, 100}, {0xBD, 0x20, 100}, {0xBD, 0x29, 50}, {0xBD, 0x20, 10}});
  const Bytes midi = convertImfToMidi(song, 560);
  const MidiFileContent c = readMidiFile(midi);
  std::vector<std::tuple<int64_t, int, int>> drums;
  for (const MidiChannelEvent& e : c.events) drums.push_back({std::llround(e.seconds * 560), e.status, e.data1});
  const std::vector<std::tuple<int64_t, int, int>> expected = {
      {0, 0x99, 36}, {100, 0x89, 36}, {200, 0x99, 38}, {200, 0x99, 42}, {250, 0x89, 38}, {250, 0x89, 42}};
  EXPECT_EQ(drums, expected);
  // Without rhythm mode the same bits play nothing.
  EXPECT_TRUE(readMidiFile(convertImfToMidi(recordsOf({{0xBD, 0x10, 100}, {0xBD, 0x00, 0}}), 560)).events.empty());
}

// MIDI to IMF to MIDI to IMF: the second song keys on at the first one's
// pitches and times, and the exported file plays the original keys.
TEST(MidiExport, RoundTripKeepsKeyOnPitchesAndTimes) {
  std::vector<MidiFixtureEvent> melody = {{0, midiProgram(0, kGuitar)}, {0, midiProgram(1, 40)}};
  const int keys[] = {60, 62, 64, 65, 67, 69, 71, 72};
  for (int i = 0; i < 8; ++i) {
    melody.push_back({static_cast<uint32_t>(i * 96), midiNoteOn(0, keys[i], 70 + 7 * i)});
    melody.push_back({static_cast<uint32_t>(i * 96 + 80), midiNoteOff(0, keys[i])});
    melody.push_back({static_cast<uint32_t>(i * 48), midiNoteOn(1, 48 + i, 100)});
    melody.push_back({static_cast<uint32_t>(i * 48 + 40), midiNoteOff(1, 48 + i)});
  }
  melody.push_back({100, midiPitchBend(1, 10000)});
  const Bytes tempo = midiTrackBody({{0, midiTempo(500000)}, {384, midiTempo(350000)}});
  const Bytes chord = midiTrackBody({{0, midiProgram(2, 19)},
                                     {200, midiNoteOn(2, 53, 90)},
                                     {200, midiNoteOn(2, 57, 90)},
                                     {200, midiNoteOn(2, 59, 90)},
                                     {700, midiNoteOff(2, 53)},
                                     {700, midiNoteOff(2, 57)},
                                     {700, midiNoteOff(2, 59)}},
                                    true, 800);
  const Bytes original = midiFileOf(1, 96, {tempo, midiTrackBody(melody), chord});
  for (int rate : {560, 700, 280}) {
    MidiImportOptions options;
    options.ticksPerSecond = rate;
    const MidiImportResult first = convertMidiToImf(original, options);
    ASSERT_EQ(first.error, MidiImportError::None);
    const Bytes exported = convertImfToMidi(first.songRecords, rate);
    const MidiImportResult second = convertMidiToImf(exported, options);
    ASSERT_EQ(second.error, MidiImportError::None);

    auto ons = [](const Bytes& records) {
      std::vector<std::pair<int64_t, double>> out;
      for (const ImfKeyEvent& k : playImf(records).keyOns()) out.push_back({k.tick, k.note()});
      std::sort(out.begin(), out.end());
      return out;
    };
    const auto a = ons(first.songRecords), b = ons(second.songRecords);
    ASSERT_EQ(a.size(), b.size()) << rate;
    ASSERT_EQ(a.size(), 19u);
    for (size_t i = 0; i < a.size(); ++i) {
      EXPECT_EQ(a[i].first, b[i].first) << rate << " key-on " << i;
      EXPECT_NEAR(a[i].second, b[i].second, 0.1) << rate << " key-on " << i;
    }
    EXPECT_NEAR(second.summary.seconds, first.summary.seconds, 1.0 / rate) << rate;

    // The guitar's notes come back as their keys.
    std::vector<int> guitarKeys;
    for (const NoteEvent& n : notesOf(exported, rate))
      if (std::get<1>(n) == 0x90 && std::get<2>(n) >= 60) guitarKeys.push_back(std::get<2>(n));
    EXPECT_EQ(guitarKeys, std::vector<int>(std::begin(keys), std::end(keys))) << rate;
  }
}

// Whatever the records, the file is a well-formed SMF that reads back whole.
TEST(MidiExport, AnyRecordsGiveAReadableFile) {
  std::mt19937 rng(7);
  for (int round = 0; round < 300; ++round) {
    Bytes records;
    const int n = static_cast<int>(rng() % 400);
    for (int i = 0; i < n; ++i) {
      const uint8_t reg = rng() % 3 == 0 ? static_cast<uint8_t>(0xB0 + rng() % 9) : static_cast<uint8_t>(rng());
      appendImfRecord(records, {reg, static_cast<uint8_t>(rng()), static_cast<int16_t>(rng() % 4 ? rng() % 8 : rng())});
    }
    records += Bytes(rng() % 4, 'x');
    const MidiFileContent c = readMidiFile(convertImfToMidi(records, 560));
    ASSERT_EQ(c.error, MidiReadError::None) << round;
    EXPECT_EQ(c.tracksCutShort, 0) << round;
    EXPECT_NEAR(c.lengthSeconds, static_cast<double>(playImf(records).totalTicks) / 560, 1e-6) << round;
  }
}

}  // namespace
