#include "music/midi_import.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "audio/signal_measures.h"
#include "audio/song_render.h"
#include "fixtures_midi.h"
#include "music/imf_voices.h"
#include "music/midi_file.h"
#include "music/opl_bank.h"
#include "music/song_bytes.h"

namespace {

constexpr int kPpqn = 96;
// A guitar: note offset -12, so its F-numbers are the keys' own pitches.
constexpr int kGuitar = 24;
const int kScale[] = {60, 62, 64, 65, 67, 69, 71, 72};

MidiImportOptions optionsAt(int rate) {
  MidiImportOptions o;
  o.ticksPerSecond = rate;
  o.name = "SCALE.MID";
  return o;
}

// The C major scale in quarter notes at 120 beats a minute (half a second
// each), on channel 1 with running status, ending one quarter after the last.
Bytes scaleFile(int program = kGuitar) {
  std::vector<MidiFixtureEvent> ev = {{0, midiProgram(0, program)}};
  for (int i = 0; i < 8; ++i) {
    ev.push_back({static_cast<uint32_t>(i * kPpqn), midiNoteOn(0, kScale[i], 100)});
    ev.push_back({static_cast<uint32_t>(i * kPpqn + kPpqn - 10), midiNoteOn(0, kScale[i], 0)});
  }
  return midiFileOf(0, kPpqn, {midiTrackBody(ev, true, 9 * kPpqn)});
}

int64_t ticksAt(double seconds, int rate) { return std::llround(seconds * rate); }

TEST(MidiImport, ScaleKeepsPitchesTimesAndLengthAtEveryRate) {
  ASSERT_EQ(kGenMidiBank[kGuitar].noteOffset, -12);
  for (int rate : {560, 700, 280}) {
    const MidiImportResult r = convertMidiToImf(scaleFile(), optionsAt(rate));
    ASSERT_EQ(r.error, MidiImportError::None) << rate;
    const ImfPlayback p = playImf(r.songRecords);
    const std::vector<ImfKeyEvent> ons = p.keyOns();
    ASSERT_EQ(ons.size(), 8u) << rate;
    for (int i = 0; i < 8; ++i) {
      EXPECT_NEAR(ons[i].note(), kScale[i], 0.1) << rate << " note " << i;
      EXPECT_NEAR(ons[i].tick, ticksAt(i * 0.5, rate), 1) << rate << " note " << i;
    }
    int offs = 0;
    for (const ImfKeyEvent& k : p.keys)
      if (!k.on) {
        EXPECT_NEAR(k.tick, ticksAt(offs * 0.5 + 0.5 * 86 / 96, rate), 1) << rate;
        ++offs;
      }
    EXPECT_EQ(offs, 8);
    EXPECT_NEAR(static_cast<double>(p.totalTicks) / rate, 4.5, 4.5 * 0.01) << rate;
    EXPECT_NEAR(r.summary.seconds, 4.5, 0.01);
    EXPECT_EQ(r.summary.notes, 8);
    // Each note takes the voice released longest ago, so release tails ring on.
    EXPECT_EQ(r.summary.voicesUsed, 8);
    EXPECT_EQ(r.summary.notesDropped, 0);
  }
}

// What a listener hears: the converted scale rendered through the OPL
// emulator sounds at the keys' pitches, for an instrument whose F-numbers are
// the keys' own and for one the bank plays an octave up, at every game rate.
// Each note's spectral peak near its key is measured: the release tails of
// the notes before it ring on other voices, a semitone and more away.
TEST(MidiImport, ConvertedScaleSoundsAtTheKeysPitches) {
  const struct {
    int program;
    int rate;
  } cases[] = {{kGuitar, 560}, {kGuitar, 700}, {kGuitar, 280}, {0, 560}};
  for (const auto& c : cases) {
    SCOPED_TRACE("program " + std::to_string(c.program) + " at " + std::to_string(c.rate));
    const MidiImportResult r = convertMidiToImf(scaleFile(c.program), optionsAt(c.rate));
    ASSERT_EQ(r.error, MidiImportError::None);
    const SongSamples song = renderWholeSong(recordsOf({{0, 0, 0}}) + r.songRecords, c.rate);
    ASSERT_EQ(song.fault, SongRenderFault::None);
    EXPECT_NEAR(static_cast<double>(song.samples.size()) / 44100, 4.5, 4.5 * 0.01);
    for (int i = 0; i < 8; ++i) {
      // The middle of each half-second note, past its attack.
      const auto from = static_cast<size_t>((i * 0.5 + 0.1) * 44100), to = static_cast<size_t>((i * 0.5 + 0.4) * 44100);
      const double expected = 440.0 * std::pow(2.0, (kScale[i] - 69) / 12.0);
      EXPECT_NEAR(spectralPeakFrequency(song.samples, from, to, expected * 0.97, expected * 1.03), expected,
                  expected * 0.01)
          << "note " << i;
    }
  }
}

// A piano's carrier multiplies by 1/2: the bank plays it an octave above the
// key so that it sounds at the key.
TEST(MidiImport, InstrumentsWithoutNoteOffsetPlayAnOctaveUp) {
  ASSERT_EQ(kGenMidiBank[0].noteOffset, 0);
  ASSERT_EQ(kGenMidiBank[0].carrier.characteristic & 0x0F, 0);
  const std::vector<ImfKeyEvent> ons = playImf(convertMidiToImf(scaleFile(0), optionsAt(560)).songRecords).keyOns();
  ASSERT_EQ(ons.size(), 8u);
  for (int i = 0; i < 8; ++i) EXPECT_NEAR(ons[i].note(), kScale[i] + 12, 0.1);
}

TEST(MidiImport, ChordHeldOverTempoChangeUsesThreeVoices) {
  // Format 1: the tempo track halves the quarter note after two quarters;
  // the chord ends after four quarters, a last note follows on another track.
  const Bytes tempo = midiTrackBody({{0, midiTempo(500000)}, {2 * kPpqn, midiTempo(250000)}});
  const Bytes chord = midiTrackBody({{0, midiProgram(1, kGuitar)},
                                     {0, midiNoteOn(1, 60, 90)},
                                     {0, midiNoteOn(1, 64, 90)},
                                     {0, midiNoteOn(1, 67, 90)},
                                     {4 * kPpqn, midiNoteOff(1, 60)},
                                     {4 * kPpqn, midiNoteOff(1, 64)},
                                     {4 * kPpqn, midiNoteOff(1, 67)}});
  const Bytes tune = midiTrackBody({{0, midiProgram(2, kGuitar)}, {5 * kPpqn, midiNoteOn(2, 72, 90)}, {6 * kPpqn, midiNoteOff(2, 72)}});
  const MidiImportResult r = convertMidiToImf(midiFileOf(1, kPpqn, {tempo, chord, tune}), optionsAt(700));
  ASSERT_EQ(r.error, MidiImportError::None);
  const ImfPlayback p = playImf(r.songRecords);
  std::set<int> chordVoices;
  for (const ImfKeyEvent& k : p.keys) {
    if (k.on && k.tick == 0) chordVoices.insert(k.voice);
    if (!k.on && nearestSemitone(k.note()) != 72) {
      EXPECT_NEAR(k.tick, ticksAt(1.5, 700), 1);
    }
  }
  EXPECT_EQ(chordVoices.size(), 3u);
  const std::vector<ImfKeyEvent> ons = p.keyOns();
  ASSERT_EQ(ons.size(), 4u);
  EXPECT_NEAR(ons[3].note(), 72, 0.1);
  EXPECT_NEAR(ons[3].tick, ticksAt(1.75, 700), 1);
  EXPECT_NEAR(static_cast<double>(p.totalTicks) / 700, 2.0, 0.02);
  EXPECT_EQ(r.summary.voicesUsed, 4);  // the last note takes the voice released longest ago
}

TEST(MidiImport, DrumsPlayTheBankPercussionAtFixedNotes) {
  std::vector<MidiFixtureEvent> ev;
  const int pattern[] = {36, 42, 38, 42, 36, 36, 38, 42};
  for (int i = 0; i < 8; ++i) {
    ev.push_back({static_cast<uint32_t>(i * kPpqn / 2), midiNoteOn(9, pattern[i], 110)});
    ev.push_back({static_cast<uint32_t>(i * kPpqn / 2 + 20), midiNoteOff(9, pattern[i])});
  }
  ev.push_back({4 * kPpqn, midiNoteOn(9, 90, 110)});  // no drum for this key
  ev.push_back({4 * kPpqn + 20, midiNoteOff(9, 90)});
  const MidiImportResult r = convertMidiToImf(midiFileOf(0, kPpqn, {midiTrackBody(ev)}), optionsAt(560));
  ASSERT_EQ(r.error, MidiImportError::None);
  EXPECT_EQ(r.summary.notes, 8);
  const std::vector<ImfKeyEvent> ons = playImf(r.songRecords).keyOns();
  ASSERT_EQ(ons.size(), 8u);
  for (int i = 0; i < 8; ++i) {
    const OplBankInstrument& drum = kGenMidiBank[percussionInstrument(pattern[i])];
    ASSERT_TRUE(drum.fixedPitch);
    EXPECT_NEAR(ons[i].note(), drum.fixedNote + 12, 0.1) << i;
    EXPECT_NEAR(ons[i].tick, ticksAt(i * 0.25, 560), 1) << i;
  }
  // The registers of a drum's voice hold that drum when it sounds.
  Bytes head;
  for (size_t i = 0; i < recordCount(r.songRecords); ++i) {
    head.append(r.songRecords, i * 4, 4);
    const ImfPlayback p = playImf(head);
    if (p.keyOns().size() == 1) {
      const OplBankInstrument& bass = kGenMidiBank[percussionInstrument(36)];
      const int m = kVoiceModulatorOffset[ons[0].voice];
      EXPECT_EQ(p.registers[0x20 + m], bass.modulator.characteristic);
      EXPECT_EQ(p.registers[0x63 + m], bass.carrier.attackDecay);
      EXPECT_EQ(p.registers[0xE3 + m], bass.carrier.waveform);
      EXPECT_EQ(p.registers[0xC0 + ons[0].voice], bass.feedbackConnection);
      break;
    }
  }
}

TEST(MidiImport, MoreThanNineNotesDropTheOldest) {
  std::vector<MidiFixtureEvent> ev;
  for (int i = 0; i < 12; ++i) ev.push_back({static_cast<uint32_t>(i * 10), midiNoteOn(0, 48 + i, 100)});
  for (int i = 0; i < 12; ++i) ev.push_back({4 * kPpqn, midiNoteOff(0, 48 + i)});
  const MidiImportResult r = convertMidiToImf(midiFileOf(0, kPpqn, {midiTrackBody(ev)}), optionsAt(560));
  ASSERT_EQ(r.error, MidiImportError::None);
  EXPECT_EQ(r.summary.notes, 12);
  EXPECT_EQ(r.summary.voicesUsed, 9);
  EXPECT_EQ(r.summary.notesDropped, 3);
  EXPECT_TRUE(containsText(midiImportSummaryText(r.summary), " 3 dropped for lack of voices"));
  // The three first notes end when the tenth to twelfth start.
  const ImfPlayback p = playImf(r.songRecords);
  std::vector<int> endedEarly;
  for (const ImfKeyEvent& k : p.keys)
    if (!k.on && k.tick < ticksAt(2.0, 560)) endedEarly.push_back(nearestSemitone(k.note()) - 12);
  EXPECT_EQ(endedEarly, (std::vector<int>{48, 49, 50}));
}

TEST(MidiImport, NotesEndingAtAnInstantFreeTheirVoicesForNotesStartingThen) {
  // Nine notes, then nine others at the same instant; the track of the new
  // notes comes first, so their note-ons precede the old note-offs.
  std::vector<MidiFixtureEvent> oldNotes, newNotes;
  for (int i = 0; i < 9; ++i) {
    oldNotes.push_back({0, midiNoteOn(0, 40 + i, 100)});
    oldNotes.push_back({kPpqn, midiNoteOff(0, 40 + i)});
    newNotes.push_back({kPpqn, midiNoteOn(1, 60 + i, 100)});
    newNotes.push_back({2 * kPpqn, midiNoteOff(1, 60 + i)});
  }
  const MidiImportResult r = convertMidiToImf(midiFileOf(1, kPpqn, {midiTrackBody(newNotes), midiTrackBody(oldNotes)}), optionsAt(560));
  EXPECT_EQ(r.summary.notes, 18);
  EXPECT_EQ(r.summary.notesDropped, 0);
  // A note that starts and ends at one instant is still played.
  const Bytes blip = midiTrackBody({{0, midiNoteOn(0, 60, 100)}, {0, midiNoteOff(0, 60)}, {kPpqn, midiNoteOn(0, 62, 100)}});
  const ImfPlayback p = playImf(convertMidiToImf(midiFileOf(0, kPpqn, {blip}), optionsAt(560)).songRecords);
  ASSERT_GE(p.keys.size(), 3u);
  EXPECT_TRUE(p.keys[0].on);
  EXPECT_FALSE(p.keys[1].on);
  EXPECT_EQ(p.keys[1].tick, 0);
}

// The carrier's total level (register 0x43 of voice 0) of one note.
// The channel volume is 127 unless the events before the note set it.
int carrierLevelOf(const std::vector<MidiFixtureEvent>& before, int velocity, bool fullVolume = true) {
  std::vector<MidiFixtureEvent> ev;
  if (fullVolume) ev.push_back({0, midiController(0, 7, 127)});
  ev.insert(ev.end(), before.begin(), before.end());
  ev.push_back({0, midiProgram(0, kGuitar)});
  ev.push_back({10, midiNoteOn(0, 60, velocity)});
  return playImf(convertMidiToImf(midiFileOf(0, kPpqn, {midiTrackBody(ev, true, kPpqn)}), optionsAt(560)).songRecords).registers[0x43] & 0x3F;
}

TEST(MidiImport, VelocityVolumeAndExpressionSetTheTotalLevel) {
  const int base = kGenMidiBank[kGuitar].carrier.scaleLevel & 0x3F;
  struct Case {
    std::vector<MidiFixtureEvent> before;
    int velocity;
    int steps;  // 40 log10(127 / v) dB each, in steps of 0.75 dB
  } const cases[] = {
      {{}, 127, 0},
      {{}, 64, 16},
      {{}, 1, 63},
      {{{0, midiController(0, 7, 127)}}, 127, 0},
      {{{0, midiController(0, 7, 64)}}, 127, 16},
      {{{0, midiController(0, 7, 0)}}, 127, 63},
      {{{0, midiController(0, 11, 32)}}, 127, 32},
      {{{0, midiController(0, 7, 64)}, {0, midiController(0, 11, 64)}}, 64, 48},
      {{{0, midiController(0, 7, 100)}}, 127, 6},
  };
  for (const Case& c : cases)
    EXPECT_EQ(carrierLevelOf(c.before, c.velocity), std::min(63, base + c.steps)) << c.velocity << " " << c.steps;
  // Without a volume controller the channel volume is 100.
  EXPECT_EQ(carrierLevelOf({}, 127, false), base + 6);
}

TEST(MidiImport, VolumeChangesReachSoundingNotes) {
  const Bytes body = midiTrackBody({{0, midiProgram(0, kGuitar)},
                                    {0, midiController(0, 7, 127)},
                                    {0, midiNoteOn(0, 60, 127)},
                                    {kPpqn, midiController(0, 7, 64)},
                                    {2 * kPpqn, midiNoteOff(0, 60)}});
  const MidiImportResult r = convertMidiToImf(midiFileOf(0, kPpqn, {body}), optionsAt(560));
  const int base = kGenMidiBank[kGuitar].carrier.scaleLevel & 0x3F;
  std::vector<std::pair<int64_t, int>> levels;
  int64_t t = 0;
  for (size_t i = 0; i < recordCount(r.songRecords); ++i) {
    const ImfRecord rec = readImfRecord(r.songRecords, i * 4);
    if (rec.registerNumber == 0x43) levels.push_back({t, rec.value & 0x3F});
    t += rec.delay;
  }
  EXPECT_EQ(levels, (std::vector<std::pair<int64_t, int>>{{0, base}, {280, base + 16}}));
}

TEST(MidiImport, PitchBendFollowsTheRangeOfRpnZero) {
  struct Case {
    std::vector<MidiFixtureEvent> setup;
    int bend;
    double semitones;
  } const cases[] = {
      {{}, 16383, 2.0 * 8191 / 8192},
      {{}, 0, -2.0},
      {{}, 8192 + 2048, 0.5},
      {{{0, midiController(0, 101, 0)}, {0, midiController(0, 100, 0)}, {0, midiController(0, 6, 12)}}, 0, -12.0},
      // Data entry for another RPN leaves the range alone.
      {{{0, midiController(0, 101, 0)}, {0, midiController(0, 100, 1)}, {0, midiController(0, 6, 12)}}, 0, -2.0},
  };
  for (const Case& c : cases) {
    std::vector<MidiFixtureEvent> ev = c.setup;
    ev.push_back({0, midiProgram(0, kGuitar)});
    ev.push_back({0, midiNoteOn(0, 69, 100)});
    ev.push_back({kPpqn, midiPitchBend(0, c.bend)});
    ev.push_back({2 * kPpqn, midiNoteOff(0, 69)});
    const MidiImportResult r = convertMidiToImf(midiFileOf(0, kPpqn, {midiTrackBody(ev)}), optionsAt(560));
    // The pitch of voice 0 after the bend, as the records leave it while the key is down.
    Bytes head;
    int64_t t = 0;
    for (size_t i = 0; i < recordCount(r.songRecords) && t <= 280; ++i) {
      head.append(r.songRecords, i * 4, 4);
      t += readImfRecord(r.songRecords, i * 4).delay;
    }
    const ImfPlayback p = playImf(head);
    ASSERT_TRUE(p.registers[0xB0] & kKeyOnBit);
    const double note = noteOfOplPitch(pitchOfRegisters(static_cast<uint8_t>(p.registers[0xA0]), static_cast<uint8_t>(p.registers[0xB0])));
    EXPECT_NEAR(note, 69 + c.semitones, 0.1) << c.bend;
    EXPECT_EQ(playImf(r.songRecords).keyOns().size(), 1u) << "a bend is no new note";
  }
}

TEST(MidiImport, SustainPedalHoldsNotesUntilReleased) {
  const Bytes body = midiTrackBody({{0, midiController(0, 64, 127)},
                                    {0, midiNoteOn(0, 60, 100)},
                                    {kPpqn / 2, midiNoteOff(0, 60)},
                                    {2 * kPpqn, midiController(0, 64, 0)},
                                    {3 * kPpqn, midiNoteOn(0, 62, 100)}},
                                   true, 4 * kPpqn);
  const ImfPlayback p = playImf(convertMidiToImf(midiFileOf(0, kPpqn, {body}), optionsAt(560)).songRecords);
  ASSERT_GE(p.keys.size(), 2u);
  EXPECT_FALSE(p.keys[1].on);
  EXPECT_EQ(p.keys[1].tick, 560);
}

TEST(MidiImport, LongPausesSplitIntoDelaysTheEditorReadsRight) {
  // 70 seconds of rest: 39200 ticks, more than a signed delay holds.
  const Bytes body = midiTrackBody({{0, midiNoteOn(0, 60, 100)}, {10, midiNoteOff(0, 60)}, {140 * kPpqn, midiNoteOn(0, 62, 100)}},
                                   true, 141 * kPpqn);
  const MidiImportResult r = convertMidiToImf(midiFileOf(0, kPpqn, {body}), optionsAt(560));
  for (size_t i = 0; i < recordCount(r.songRecords); ++i) EXPECT_GE(readImfRecord(r.songRecords, i * 4).delay, 0);
  EXPECT_FLOAT_EQ(songTotalTicks(r.songRecords), 141 * 0.5f * 560);
  EXPECT_NEAR(playImf(r.songRecords).keyOns()[1].tick, 70 * 560, 1);
}

TEST(MidiImport, StoredSongsOfBothTypes) {
  const Bytes midi = midiFileOf(0, kPpqn, {midiTrackBody({{0, midiNoteOn(0, 60, 100)}, {kPpqn, midiNoteOff(0, 60)}})});
  MidiImportOptions options = optionsAt(560);
  options.name = "A_VERY_LONG_NAME.MID";
  const MidiImportResult r = convertMidiToImf(midi, options);
  // The games' setup comes first: waveform select on, melodic mode.
  EXPECT_EQ(r.songRecords.substr(0, 8), recordsOf({{0x01, 0x20, 0}, {0xBD, 0x00, 0}}));

  const Bytes typeOne = importedSongData(r, options);
  EXPECT_EQ(typeOne, withLengthWord(r.songRecords) + songTagBytes({"A_VERY_LONG_NAME.MID", "Converted from MIDI"}));
  const ImfSong back = parseSong(typeOne);
  EXPECT_EQ(back.songType, SongType::LengthWord);
  EXPECT_EQ(back.songRecords, r.songRecords);
  EXPECT_EQ(back.songName, Bytes("A_VERY_LONG_NAM"));

  options.songType = ImportedSongType::RecordsOnly;
  const MidiImportResult zero = convertMidiToImf(midi, options);
  EXPECT_EQ(zero.songRecords, recordsOf({{0, 0, 0}}) + r.songRecords);
  EXPECT_EQ(importedSongData(zero, options), zero.songRecords);
  EXPECT_EQ(parseSong(importedSongData(zero, options)).songType, SongType::Bare);
}

TEST(MidiImport, OneNoteSongByteForByte) {
  // 0.5 s note at 560 ticks a second on program 24, then a quarter's rest.
  const Bytes midi = midiFileOf(0, kPpqn, {midiTrackBody({{0, midiProgram(0, kGuitar)},
                                                          {0, midiNoteOn(0, 69, 127)},
                                                          {kPpqn, midiNoteOff(0, 69)}},
                                                         true, 2 * kPpqn)});
  MidiImportOptions options = optionsAt(560);
  const OplBankInstrument& g = kGenMidiBank[kGuitar];
  // 127 velocity at the default volume 100: 40 log10(127/100) dB = 5.5 steps of 0.75 dB.
  const int steps = 6;
  const std::vector<ImfRecord> expected = {
      {0x01, 0x20, 0},
      {0xBD, 0x00, 0},
      {0x20, g.modulator.characteristic, 0},
      {0x60, g.modulator.attackDecay, 0},
      {0x80, g.modulator.sustainRelease, 0},
      {0xE0, g.modulator.waveform, 0},
      {0x23, g.carrier.characteristic, 0},
      {0x63, g.carrier.attackDecay, 0},
      {0x83, g.carrier.sustainRelease, 0},
      {0xE3, g.carrier.waveform, 0},
      {0xC0, g.feedbackConnection, 0},
      {0x40, g.modulator.scaleLevel, 0},  // FM: the modulator keeps its level
      {0x43, static_cast<uint8_t>(g.carrier.scaleLevel + steps), 0},
      {0xA0, 0x44, 0},  // A4: F-number 580 (0x244), block 4
      {0xB0, 0x32, 280},
      {0xB0, 0x12, 280},
  };
  ASSERT_EQ(g.feedbackConnection & 1, 0);
  EXPECT_EQ(convertMidiToImf(midi, options).songRecords, recordsOf(expected));
}

TEST(MidiImport, DamagedAndUnusualFilesAreTakenAsFarAsTheyGo) {
  const Bytes notes = midiTrackBody({{0, midiNoteOn(0, 60, 100)}, {kPpqn, midiNoteOff(0, 60)}, {kPpqn, midiNoteOn(0, 64, 100)}},
                                    true, 2 * kPpqn);
  const Bytes plain = midiFileOf(0, kPpqn, {notes});
  const Bytes plainRecords = convertMidiToImf(plain, optionsAt(560)).songRecords;

  // A RIFF RMID file holds the same SMF.
  Bytes riff = "RIFF";
  appendU32(riff, static_cast<uint32_t>(plain.size() + 12));
  riff += "RMIDdata";
  appendU32(riff, static_cast<uint32_t>(plain.size()));
  EXPECT_EQ(convertMidiToImf(riff + plain, optionsAt(560)).songRecords, plainRecords);

  // A long text event (its length takes two bytes) and a sysex among the notes.
  const Bytes chatty = midiTrackBody({{0, midiMeta(0x01, Bytes(200, 't'))},
                                      {0, midiNoteOn(0, 60, 100)},
                                      {kPpqn, Bytes("\xF0\x03\x7E\x01\xF7", 5)},
                                      {kPpqn, midiNoteOff(0, 60)},
                                      {kPpqn, midiNoteOn(0, 64, 100)}},
                                     true, 2 * kPpqn);
  EXPECT_EQ(convertMidiToImf(midiFileOf(0, kPpqn, {chatty}), optionsAt(560)).songRecords, plainRecords);

  // Running status that goes on after a meta event, as many files have it.
  const Bytes runOn = Bytes("\0\x90\x3C\x64\0\xFF\x01\0\x60\x3C\0\0\x40\x64\x60\xFF\x2F\0", 18);
  EXPECT_EQ(convertMidiToImf(midiFileOf(0, kPpqn, {runOn}), optionsAt(560)).songRecords, plainRecords);

  // An unknown chunk before the track is skipped.
  Bytes withChunk = plain.substr(0, 14) + "XFIH" + Bytes("\0\0\0\x02", 4) + "ab" + plain.substr(14);
  EXPECT_EQ(convertMidiToImf(withChunk, optionsAt(560)).songRecords, plainRecords);

  // No End of Track: the track ends with its last event.
  const Bytes open = midiTrackBody({{0, midiNoteOn(0, 60, 100)}, {kPpqn, midiNoteOff(0, 60)}}, true, 0, false);
  const MidiImportResult o = convertMidiToImf(midiFileOf(0, kPpqn, {open}), optionsAt(560));
  EXPECT_EQ(o.error, MidiImportError::None);
  EXPECT_EQ(o.summary.notes, 1);
  EXPECT_EQ(o.summary.tracksCutShort, 0);

  // The file ends inside the track: what is there plays, the summary says so.
  const MidiImportResult cut = convertMidiToImf(plain.substr(0, plain.size() - 4), optionsAt(560));
  EXPECT_EQ(cut.error, MidiImportError::None);
  EXPECT_EQ(cut.summary.notes, 2);
  EXPECT_EQ(cut.summary.tracksCutShort, 1);
  EXPECT_TRUE(containsText(midiImportSummaryText(cut.summary), " 1 damaged track read up to the damage"));

  // SMPTE time: 25 frames of 40 ticks, 1000 ticks a second; tempo changes do not count.
  const Bytes smpte = midiTrackBody({{0, midiTempo(100000)}, {0, midiNoteOn(0, 60, 100)}, {1500, midiNoteOff(0, 60)}}, true, 2000);
  const MidiImportResult s = convertMidiToImf(midiFileOf(0, 0xE728, {smpte}), optionsAt(560));
  ASSERT_EQ(s.error, MidiImportError::None);
  EXPECT_NEAR(s.summary.seconds, 2.0, 0.01);
  EXPECT_EQ(playImf(s.songRecords).keys.back().tick, 840);
}

TEST(MidiImport, RefusedFilesSayWhy) {
  const Bytes track = midiTrackBody({{0, midiNoteOn(0, 60, 100)}, {kPpqn, midiNoteOff(0, 60)}});
  const Bytes good = midiFileOf(1, kPpqn, {track});
  auto patched = [&](size_t at, const Bytes& with) { return good.substr(0, at) + with + good.substr(at + with.size()); };
  struct Case {
    const char* what;
    Bytes file;
    MidiImportError error;
  } const cases[] = {
      {"empty", {}, MidiImportError::NotMidi},
      {"a wave file", Bytes("RIFF\x04\0\0\0WAVE", 12), MidiImportError::NotMidi},
      {"IMF data", withLengthWord(recordsOf({{0x20, 1, 0}})), MidiImportError::NotMidi},
      {"format 2", patched(8, Bytes("\0\x02", 2)), MidiImportError::UnsupportedFormat},
      {"header too short", patched(4, Bytes("\0\0\0\x05", 4)), MidiImportError::Damaged},
      {"no tracks declared", patched(10, Bytes("\0\0", 2)), MidiImportError::Damaged},
      {"division 0", patched(12, Bytes("\0\0", 2)), MidiImportError::Damaged},
      {"SMPTE of 23 frames", patched(12, Bytes("\xE9\x28", 2)), MidiImportError::Damaged},
      {"header only", good.substr(0, 14), MidiImportError::Damaged},
      {"no track chunk", patched(14, "MTrx"), MidiImportError::Damaged},
      {"more than 4 MiB", good + Bytes(4 << 20, '\0'), MidiImportError::TooLarge},
      {"only a tempo", midiFileOf(0, kPpqn, {midiTrackBody({{0, midiTempo(400000)}})}), MidiImportError::NoNotes},
      {"only drums without instrument", midiFileOf(0, kPpqn, {midiTrackBody({{0, midiNoteOn(9, 20, 100)}})}), MidiImportError::NoNotes},
  };
  for (const Case& c : cases) {
    const MidiImportResult r = convertMidiToImf(c.file, optionsAt(560));
    EXPECT_EQ(r.error, c.error) << c.what;
    EXPECT_FALSE(midiImportErrorText(r.error).empty()) << c.what;
  }
  EXPECT_EQ(convertMidiToImf(good, optionsAt(560)).error, MidiImportError::None);
}

TEST(MidiImport, SongsBeyondSixtyFourKEndEarlyWithAllNotesReleased) {
  const MidiImportResult r = convertMidiToImf(denseMidiSong(300, 16, 24), optionsAt(560));
  ASSERT_EQ(r.error, MidiImportError::None);
  EXPECT_TRUE(r.summary.cutToFit);
  EXPECT_LE(r.songRecords.size(), kMaxSongBytes);
  EXPECT_LT(r.summary.seconds, 300);
  const ImfPlayback p = playImf(r.songRecords);
  for (int v = 0; v < 9; ++v) EXPECT_FALSE(p.registers[0xB0 + v] & kKeyOnBit) << v;
  EXPECT_NEAR(static_cast<double>(p.totalTicks) / 560, r.summary.seconds, 0.01);
  EXPECT_TRUE(containsText(midiImportSummaryText(r.summary), "cut short"));
}

TEST(MidiImport, SummaryLine) {
  MidiImportSummary s;
  s.notes = 412;
  s.voicesUsed = 9;
  s.notesDropped = 3;
  s.seconds = 95.24;
  EXPECT_EQ(midiImportSummaryText(s), "MIDI: 412 notes on 9 voices, 3 dropped for lack of voices, 95.2 seconds.");
}

// Every cut of a small file and random damage: an error or a song, never a
// crash, never a message from the MIDI library.
TEST(MidiImport, HostileInputNeverCrashesOrPrints) {
  std::vector<MidiFixtureEvent> ev = {{0, midiTempo(400000)}, {0, midiProgram(0, 5)}, {0, midiMeta(0x03, "Name")},
                                      {0, midiController(0, 64, 127)}, {5, midiPitchBend(0, 9000)}};
  for (int i = 0; i < 6; ++i) {
    ev.push_back({static_cast<uint32_t>(i * 30), midiNoteOn(i % 2 ? 9 : 0, 36 + i * 3, 90)});
    ev.push_back({static_cast<uint32_t>(i * 30 + 50), midiNoteOff(i % 2 ? 9 : 0, 36 + i * 3)});
  }
  const Bytes file = midiFileOf(1, kPpqn, {midiTrackBody(ev), midiTrackBody({{3, Bytes("\xF0\x02\x01\xF7", 4)}, {7, midiNoteOn(2, 70, 1)}})});
  testing::internal::CaptureStderr();
  for (size_t n = 0; n <= file.size(); ++n) {
    const MidiImportResult r = convertMidiToImf(file.substr(0, n), optionsAt(560));
    EXPECT_LE(r.songRecords.size(), kMaxSongBytes);
  }
  std::mt19937 rng(21);
  for (int round = 0; round < 3000; ++round) {
    Bytes damaged = file;
    const int changes = 1 + static_cast<int>(rng() % 6);
    for (int c = 0; c < changes; ++c) damaged[rng() % damaged.size()] = static_cast<char>(rng());
    convertMidiToImf(damaged, optionsAt(280));
  }
  for (int round = 0; round < 300; ++round) {
    Bytes noise = "MThd";
    for (int i = 0; i < 200; ++i) noise.push_back(static_cast<char>(rng()));
    convertMidiToImf(noise, optionsAt(700));
  }
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

}  // namespace
