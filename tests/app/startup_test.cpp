#include <gtest/gtest.h>

#include "fixtures.h"
#include "fixtures_audiot.h"
#include "support/program_run.h"

namespace {

const std::string kStars(40, '*');

TEST(StartUp, EmptyCommandLineWithoutListShowsUsage) {
  ScratchFolder dir;
  const RunResult r = dir.run({}, "> whatever\n");
  ASSERT_EQ(r.exitStatus, 0) << r.stdErr;
  ASSERT_EQ(r.screens.size(), 1u);
  // How to open a file from the command line and from the desktop.
  EXPECT_EQ(r.last().row(0), "No file to open. Start Ombrelix with the file's name: ombrelix AUDIO.CK4");
  EXPECT_EQ(r.last().row(1), "(a sound file, an export's LIST.TXT, a COSMO-type archive, a game's .EXE or a");
  EXPECT_EQ(r.last().row(2), "song), or choose \"Open with Ombrelix\" on the file in the desktop's file");
  EXPECT_EQ(r.last().row(3), "manager. The last line of an OMBRELIX.TXT in this folder can name the file too.");
  EXPECT_EQ(r.last().row(4), "HELP.md tells more. Press Enter to leave.");
  EXPECT_EQ(r.last().waitFor, "line 1");
}

TEST(StartUp, LastLineOfListFileCountsEvenWhenEmpty) {
  ScratchFolder dir;
  dir.write("OMBRELIX.TXT", "C:\\GAMES\\AUDIOT.CK4\r\n\r\n");
  const RunResult r = dir.run({}, "> \n");
  ASSERT_EQ(r.exitStatus, 0);
  EXPECT_EQ(r.last().row(0), "No file to open. Start Ombrelix with the file's name: ombrelix AUDIO.CK4");
}

TEST(StartUp, LastLineOfListFileIsTheTarget) {
  ScratchFolder dir;
  dir.write("OMBRELIX.TXT", "first.txt\nMISSING.CK1");
  const RunResult r = dir.run({}, "Enter\n");
  ASSERT_EQ(r.exitStatus, 1);
  EXPECT_EQ(r.last().row(1), "ERROR WITH FILE MISSING.CK1");
}

TEST(StartUp, MissingTargetShowsErrorFrame) {
  ScratchFolder dir;
  const RunResult r = dir.run({"c:\\game\\audiot.ck4"}, "x\n");
  // A start-up failure: nothing was loaded, the program ends with status 1.
  ASSERT_EQ(r.exitStatus, 1);
  ASSERT_EQ(r.screens.size(), 1u);
  const ScreenDump& s = r.last();
  EXPECT_EQ(s.row(0), kStars);
  EXPECT_EQ(s.row(1), "ERROR WITH FILE C:\\GAME\\AUDIOT.CK4");
  EXPECT_EQ(s.row(2), kStars);
  EXPECT_EQ(s.row(3), "");
  EXPECT_EQ(s.row(4), "File not found!");
}

TEST(StartUp, FolderTargetBecomesItsListFile) {
  ScratchFolder dir;
  const RunResult r = dir.run({"keen"}, "x\n");
  ASSERT_EQ(r.exitStatus, 1);
  EXPECT_EQ(r.last().row(1), "ERROR WITH FILE KEEN\\LIST.TXT");
}

TEST(StartUp, TwoDroppedFilesFormOneMissingTarget) {
  ScratchFolder dir;
  dir.write("A.CK1", "x");
  const RunResult r = dir.run({"A.CK1", "B.CK1"}, "x\n");
  EXPECT_EQ(r.last().row(1), "ERROR WITH FILE A.CK1 B.CK1");
}

TEST(StartUp, TargetsResolvedBeforeLoading) {
  const AudiotFiles demo = buildKeen4Demo();
  const Bytes snd = buildSndFile(demoSndSounds());
  const struct {
    const char* what;
    std::vector<std::pair<std::string, Bytes>> files;
    std::vector<std::string> args;
    std::string firstRow, secondRow;  // of the first screen
    int exitStatus;
  } cases[] = {
      {"dictionary given, only AUDIOT beside it",
       {{"GAMES/AUDIOT.CK4", demo.data}, {"GAMES/AUDIOHED.CK4", demo.header}, {"GAMES/AUDIODCT.CK4", demo.dictionary}},
       {"games\\audiodct.ck4"},
       "",
       "│ Working with: games\\AUDIOT.CK4 ",  // the folder as given
       0},
      {"header given, AUDIO wins over AUDIOT",
       {{"GAMES/AUDIO.CK4", demo.data}, {"GAMES/AUDIOT.CK4", "junk"}, {"GAMES/AUDIOHED.CK4", demo.header},
        {"GAMES/AUDIODCT.CK4", demo.dictionary}},
       {"games\\AUDIOHED.CK4"},
       "",
       "│ Working with: games\\AUDIO.CK4 ",
       0},
      {"neither data file beside the dictionary",
       {{"GAMES/AUDIODCT.CK4", demo.dictionary}},
       {"games\\AUDIODCT.CK4"},
       kStars,
       "ERROR WITH FILE GAMES\\AUDIOT.CK4",
       1},
      {"an empty data file counts as absent",
       {{"GAMES/AUDIOT.CK4", ""}, {"GAMES/AUDIODCT.CK4", demo.dictionary}},
       {"games\\AUDIODCT.CK4"},
       kStars,
       "ERROR WITH FILE GAMES\\AUDIOT.CK4",
       1},
      {"the title shows the path as given, its case kept",
       {{"SUB/SOUNDS.CK1", snd}},
       {"sub/sounds.ck1"},
       "",
       "│ Working with: sub/sounds.ck1 ",
       0},
      {"OMBRELIX.TXT keeps its case, so the extension matches no row",
       {{"OMBRELIX.TXT", "x.snd\r\n"}, {"X.SND", snd}},
       {},
       "",
       "│ Working with: x.snd ",
       0},
  };
  for (const auto& c : cases) {
    ScratchFolder dir;
    for (const auto& [name, content] : c.files) dir.write(name, content);
    const RunResult r = dir.run(c.args, "Esc\n");
    ASSERT_EQ(r.exitStatus, c.exitStatus) << c.what << r.stdErr;
    ASSERT_FALSE(r.screens.empty()) << c.what;
    if (!c.firstRow.empty()) {
      EXPECT_EQ(r.screens[0].row(0), c.firstRow) << c.what;
    }
    EXPECT_TRUE(startsWith(r.screens[0].row(1), c.secondRow)) << c.what << ": " << r.screens[0].row(1);
  }
}

TEST(StartUp, ScriptRunningOutEndsWithStatusThree) {
  ScratchFolder dir;
  const RunResult r = dir.run({}, "");
  EXPECT_EQ(r.exitStatus, 3);
  EXPECT_NE(r.stdErr.find("key script: expected a line at item 1"), std::string::npos) << r.stdErr;
}

}  // namespace
