#include <gtest/gtest.h>

#include "archive/audio_formats.h"
#include "fixtures.h"
#include "fixtures_audiot.h"
#include "support/program_run.h"

namespace {

Bytes sndOf(int count) {
  std::vector<SndSound> sounds;
  for (int i = 0; i < count; ++i) {
    SndSound s;
    s.words = bytesOf({0x10 + i, 0x01, 0xFF, 0xFF});
    s.priority = i;
    s.name = "SND" + std::to_string(i);
    sounds.push_back(s);
  }
  return buildSndFile(sounds);
}

// The first marker circle as "x,y".
std::string marker(const ScreenDump& s) {
  const std::string c = s.circles.substr(1);
  const size_t comma = c.find(',', c.find(',') + 1);
  return c.substr(0, comma);
}

RunResult runOn(const Bytes& file, const std::string& keys) {
  ScratchFolder dir;
  dir.write("SOUNDS.CK1", file);
  return dir.run({"SOUNDS.CK1"}, keys);
}

TEST(CommandLoop, InsertThenDeleteTheLastSound) {
  const RunResult r = runOn(sndOf(63), "Ins\nEnter\nEnd\nDel\nEnter\nEnd\nEsc\n");
  ASSERT_EQ(r.exitStatus, 0) << r.stdErr;
  ASSERT_EQ(r.screens.size(), 7u);
  EXPECT_EQ(r.screens[1].row(22), "You are about to add a sound to the end of this archive, increasing the");
  EXPECT_EQ(r.screens[1].row(23), "number of sounds by 1. Press enter to continue or any other key to abort.");
  const ScreenDump& added = r.screens[3];
  EXPECT_EQ(added.row(2), "│ PC Sounds: 63    Adlib Sounds: --   IMF songs: --    Total sounds: 64        │");
  EXPECT_TRUE(startsWith(added.row(16), "│  63│ $0 │  80│ New_Sound    │")) << added.row(16);
  EXPECT_EQ(r.screens[4].row(22), "You are about to delete the last sound in this archive, reducing the total");
  // The removed row was selected: the selection moves to the new last row.
  EXPECT_EQ(marker(r.screens[5]), "10,262");
  EXPECT_TRUE(startsWith(r.screens[5].row(16), "│  62│")) << r.screens[5].row(16);
  EXPECT_EQ(r.screens[6].row(2), "│ PC Sounds: 63    Adlib Sounds: --   IMF songs: --    Total sounds: 63        │");
  EXPECT_TRUE(startsWith(r.screens[6].row(16), "│  62│ $3E│  62│ SND62")) << r.screens[6].row(16);
}

TEST(CommandLoop, SingleSoundArchiveCannotGrowOrShrink) {
  const RunResult r = runOn(sndOf(1), "Ins\nEnter\nDel\nEnter\nIns\nx\nEsc\n");
  ASSERT_EQ(r.exitStatus, 0) << r.stdErr;
  for (const auto& s : r.screens)
    EXPECT_NE(s.row(2).find("Total sounds: 1 "), std::string::npos) << s.row(2);
}

TEST(CommandLoop, PagingLimits) {
  // Rows: 10 Downs to row 10, PgUp (stays), Down to 11, PgUp to 1;
  // End (62), PgDn stays; PgUp to 52, PgDn back to 62 (52 < 63 - 10).
  std::string keys;
  for (int i = 0; i < 10; ++i) keys += "Down\n";
  keys += "PgUp\nDown\nPgUp\nEnd\nPgDn\nPgUp\nPgUp\nPgDn\nEsc\n";
  const RunResult r = runOn(sndOf(63), keys);
  ASSERT_EQ(r.exitStatus, 0) << r.stdErr;
  auto rowShown = [&](size_t screen) {
    // The selected row is on the window row of the marker.
    const ScreenDump& s = r.screens.at(screen);
    const int y = std::stoi(marker(s).substr(marker(s).find(',') + 1));
    return std::stoi(s.row(7 + (y - 118) / 16).substr(4, 3));
  };
  EXPECT_EQ(rowShown(10), 10);
  EXPECT_EQ(rowShown(11), 10);  // PgUp from row 10 does nothing
  EXPECT_EQ(rowShown(13), 1);   // from row 11 it goes to row 1
  EXPECT_EQ(rowShown(14), 62);
  EXPECT_EQ(rowShown(15), 62);  // PgDn from the last row does nothing
  EXPECT_EQ(rowShown(17), 42);
  EXPECT_EQ(rowShown(18), 52);  // 42 < 63 - 10
}

TEST(CommandLoop, ColumnsAndPanel) {
  // Row 63 is an appended sound beyond the PC count: an AdLib row with a panel.
  const RunResult r = runOn(sndOf(63),
                            "Ins\nEnter\nEnd\n"               // screen 3: row 63
                            "Right\nRight\nRight\n"           // 4..6: columns 1, 2, 3 (the panel)
                            "Up\nRight\nUp\n"                 // 7..9: 3 stays, 4, 4 stays
                            "Down\nDown\nDown\nDown\nDown\nDown\nDown\nDown\n"  // 10..17: 6 ... 18, 18 stays
                            "Left\nDown\nRight\nLeft\n"       // 18..21: 17, 19, 19 stays, 2
                            "A\nDown\nHome\n"                 // 22..24: 3, 5, row 0 column 2
                            "A\nEsc\n> y\n");                 // 25: a PC row keeps column 0
  ASSERT_EQ(r.exitStatus, 0) << r.stdErr;
  const std::vector<std::pair<size_t, std::string>> expected = {
      {3, "10,262"},   {4, "90,262"},   {5, "130,262"},  {6, "522,118"},  {7, "522,118"},
      {8, "578,118"},  {9, "578,118"},  {10, "578,134"}, {16, "578,230"}, {17, "578,230"},
      {18, "522,230"}, {19, "522,262"}, {20, "522,262"}, {21, "130,262"}, {22, "522,118"},
      {23, "522,134"}, {24, "130,118"}, {25, "10,118"},
  };
  for (const auto& [screen, pos] : expected) EXPECT_EQ(marker(r.screens.at(screen)), pos) << "screen " << screen;
}

TEST(CommandLoop, CopyAndPastePriorityAndName) {
  // Copy row 2's priority and name, paste them on row 5.
  const RunResult r = runOn(sndOf(8),
                            "Down\nDown\nRight\nC\nRight\nC\n"
                            "Down\nDown\nDown\nV\nLeft\nV\nEsc\n> y\n");
  ASSERT_EQ(r.exitStatus, 0) << r.stdErr;
  EXPECT_TRUE(startsWith(r.last().row(14), "│   5│ $5 │   2│ SND2         │")) << r.last().row(14);
  EXPECT_TRUE(startsWith(r.last().row(11), "│   2│ $2 │   2│ SND2         │"));
  EXPECT_EQ(r.last().row(22), "Leave without saving? (y/n)");
}

TEST(CommandLoop, EmptyArchiveSurvivesEveryKey) {
  // A file of type 6 opens an empty table; moving, copying and pasting do nothing.
  ScratchFolder dir;
  dir.write("ODD.ZZZ", bytesOf({1, 2, 3, 0xFF, 0xFF}));
  const RunResult r = dir.run({"ODD.ZZZ"}, "End\nUp\nDown\nC\nV\nPgDn\nHome\nA\nRight\nEsc\n");
  ASSERT_EQ(r.exitStatus, 0) << r.stdErr;
  EXPECT_EQ(r.last().row(2), "│ PC Sounds: 0    Adlib Sounds: --   IMF songs: --    Total sounds: 0          │");
}

TEST(CommandLoop, ByteFormPastesSongsAndRemovesTheFirstSong) {
  // The demo: 6 PC sounds, 6 AdLib sounds, Reserved rows 12 to 17, songs 18 and 19.
  ScratchFolder dir;
  const AudiotFiles f = buildKeen4Demo();
  dir.write("AUDIOT.CK4", f.data);
  dir.write("AUDIOHED.CK4", f.header);
  dir.write("AUDIODCT.CK4", f.dictionary);
  const RunResult r = dir.run({"AUDIOT.CK4"},
                              "End\nC\nUp\nUp\nUp\nUp\n"  // screens 1..6: copy song 19, go to Reserved row 15
                              "V\nx\nV\nEnter\n"            // 7, 8: aborted; 9, 10: the song lands at row 17
                              "Del\nEnter\nD\nEnter\nD\nEnter\n"  // 11..16: three songs removed
                              "D\nEnter\nEsc\n> y\n");       // 17, 18: no song left, nothing changes
  ASSERT_EQ(r.exitStatus, 0) << r.stdErr;
  ASSERT_EQ(r.screens.size(), 20u);
  auto counts = [](int songs) {
    return "│ PC Sounds: 6    Adlib Sounds: 6   IMF songs: " + std::to_string(songs) + "    Total sounds: 20           │";
  };
  for (size_t i : {7u, 9u}) {
    EXPECT_EQ(r.screens[i].row(22), "You are going to paste a new IMF song into this soundfile,") << i;
    EXPECT_EQ(r.screens[i].row(23), "press enter to continue or any other key to abort.") << i;
  }
  EXPECT_EQ(r.screens[8].row(2), counts(2));
  EXPECT_EQ(r.screens[10].row(2), counts(3));
  EXPECT_TRUE(startsWith(r.screens[10].row(14), "│  17│ $0 │")) << r.screens[10].row(14);
  EXPECT_TRUE(startsWith(r.screens[10].row(16), "│  19│ $2 │")) << r.screens[10].row(16);
  for (size_t i : {11u, 17u}) {
    EXPECT_EQ(r.screens[i].row(22), "You are about to delete the first IMF song in this archive, this will reduce the")
        << i;
    EXPECT_EQ(r.screens[i].row(23), "number of music files by 1. Press enter to continue or any other key to abort.")
        << i;
  }
  EXPECT_EQ(r.screens[12].row(2), counts(2));
  EXPECT_TRUE(startsWith(r.screens[12].row(14), "│  17│ ---│")) << r.screens[12].row(14);
  EXPECT_EQ(r.screens[16].row(2), counts(0));
  EXPECT_EQ(r.screens[18].text(), r.screens[16].text());
}

TEST(CommandLoop, SaveKeysInEitherCase) {
  const struct {
    const char* keys;
    const char* written;
  } cases[] = {
      {"Ins\nEnter\nq\nEsc\n", "SOUNDS.CK1"},
      {"Ins\nEnter\ns\n> OTHER\nEsc\n", "OTHER.CK1"},
      {"Ins\nEnter\nS\n> OTHER\nEsc\n", "OTHER.CK1"},
  };
  for (const auto& c : cases) {
    ScratchFolder dir;
    dir.write("SOUNDS.CK1", sndOf(3));
    const RunResult r = dir.run({"SOUNDS.CK1"}, c.keys);
    ASSERT_EQ(r.exitStatus, 0) << c.keys << r.stdErr;
    // The sound added before the save is in the file.
    SoundArchive saved;
    EXPECT_EQ(parseSndFile(dir.read(c.written), saved), 4) << c.keys;
  }
}

}  // namespace
