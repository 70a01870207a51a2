#include "music/song_notes.h"

#include <gtest/gtest.h>

#include "music/notes_song.h"

namespace {

TEST(SongNotes, VoiceStartLengthAndPitchOfEveryNote) {
  const SongNotes got = songNotes(notesSongRecords());
  EXPECT_EQ(got.totalTicks, kNotesSongTicks);
  EXPECT_TRUE(got.rhythm);
  const std::vector<ExpectedNote>& want = notesSongNotes();
  ASSERT_EQ(got.notes.size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(got.notes[i].voice, want[i].voice);
    EXPECT_EQ(got.notes[i].startTick, want[i].start);
    EXPECT_EQ(got.notes[i].lengthTicks, want[i].length);
    // The F-numbers are within 1.7 cents of the notes.
    EXPECT_NEAR(got.notes[i].pitch, want[i].pitch, 0.02);
    EXPECT_EQ(got.notes[i].drum, want[i].voice == kRhythmLane ? Drum::BassDrum : Drum::None);
  }
}

TEST(SongNotes, InstantsPitchChangesRhythmVoicesAndOddRecords) {
  const OplPitch a4 = oplPitchForNote(69), e5 = oplPitchForNote(76);
  const auto on = [](int v, OplPitch p, int16_t d) {
    return std::vector<ImfRecord>{{static_cast<uint8_t>(0xA0 + v), fnumLowByte(p), 0},
                                  {static_cast<uint8_t>(0xB0 + v), keyBlockByte(p, true), d}};
  };
  const auto off = [](int v, OplPitch p, int16_t d) {
    return ImfRecord{static_cast<uint8_t>(0xB0 + v), keyBlockByte(p, false), d};
  };
  struct Case {
    const char* what;
    std::vector<ImfRecord> records;
    std::vector<ExpectedNote> notes;  // voice, start, length, pitch (0: not checked)
    int64_t total;
  };
  std::vector<Case> cases;
  {
    // A key-off and key-on at one instant start a new note.
    std::vector<ImfRecord> r = on(0, a4, 100);
    r.push_back(off(0, a4, 0));
    for (const ImfRecord& x : on(0, a4, 50)) r.push_back(x);
    cases.push_back({"retriggered at one instant", r, {{0, 0, 100, 69}, {0, 100, 50, 69}}, 150});
  }
  {
    // A key-on and key-off at one instant: a note of no length.
    std::vector<ImfRecord> r = on(4, a4, 0);
    r.push_back(off(4, a4, 30));
    cases.push_back({"on and off at one instant", r, {{4, 0, 0, 69}}, 30});
  }
  {
    // A new F-number while the key is held starts a note at the new pitch.
    std::vector<ImfRecord> r = on(2, a4, 40);
    r.push_back({0xA2, fnumLowByte(e5), 0});
    r.push_back({0xB2, keyBlockByte(e5, true), 60});
    r.push_back(off(2, e5, 0));
    cases.push_back({"pitch change while held", r, {{2, 0, 40, 69}, {2, 40, 60, 76}}, 100});
  }
  {
    // The song's end ends what still sounds; delays are unsigned.
    std::vector<ImfRecord> r = on(8, a4, -1);
    cases.push_back({"held to the end, delay FFFF", r, {{8, 0, 65535, 69}}, 65535});
  }
  {
    // In rhythm mode voice 6 keys no melodic note; the snare and hi-hat
    // keyed and released at one instant are hits of no length.
    std::vector<ImfRecord> r = {{0xBD, 0x20, 0}};
    for (const ImfRecord& x : on(6, a4, 10)) r.push_back(x);
    r.push_back({0xBD, 0x29, 0});
    r.push_back({0xBD, 0x20, 20});
    cases.push_back({"rhythm mode", r, {{kRhythmLane, 10, 0, 0}, {kRhythmLane, 10, 0, 0}}, 30});
  }
  {
    // Carrier multiplier 1/2 (value 0) sounds an octave lower.
    std::vector<ImfRecord> r = {{0x23, 0x00, 0}};
    for (const ImfRecord& x : on(0, a4, 10)) r.push_back(x);
    cases.push_back({"multiplier one half", r, {{0, 0, 10, 57}}, 10});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A trailing partial record is no record.
    // Every voice's carrier (operators 3, 5, 12 and 21 of voices 0, 2, 4 and
    // 8) at multiplier 1, unless the case sets its own.
    std::vector<ImfRecord> records = {{0x23, 0x01, 0}, {0x25, 0x01, 0}, {0x2C, 0x01, 0}, {0x35, 0x01, 0}};
    records.insert(records.end(), c.records.begin(), c.records.end());
    const SongNotes got = songNotes(recordsOf(records) + Bytes("\xB0\x20", 2));
    EXPECT_EQ(got.totalTicks, c.total);
    ASSERT_EQ(got.notes.size(), c.notes.size());
    for (size_t i = 0; i < c.notes.size(); ++i) {
      EXPECT_EQ(got.notes[i].voice, c.notes[i].voice) << i;
      EXPECT_EQ(got.notes[i].startTick, c.notes[i].start) << i;
      EXPECT_EQ(got.notes[i].lengthTicks, c.notes[i].length) << i;
      if (c.notes[i].pitch > 0) {
        EXPECT_NEAR(got.notes[i].pitch, c.notes[i].pitch, 0.02) << i;
      }
    }
  }
  EXPECT_TRUE(songNotes({}).notes.empty());
}

}  // namespace
