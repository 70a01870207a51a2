#include <gtest/gtest.h>

#include "support/program_run.h"

namespace {

const std::string kStars(40, '*');

TEST(StartUp, EmptyCommandLineWithoutListShowsUsage) {
  ScratchFolder dir;
  const RunResult r = dir.run({}, "> whatever\n");
  ASSERT_EQ(r.exitStatus, 0) << r.stdErr;
  ASSERT_EQ(r.screens.size(), 1u);
  EXPECT_EQ(r.last().row(0), "To use Ombrelix, just drag-and-drop the soundfile (Or data, executable file");
  EXPECT_EQ(r.last().row(1), "or LIST.TXT file containing sound data) onto Ombrelix. You CAN use .BAT files");
  EXPECT_EQ(r.last().row(2), "as well, or write something in OMBRELIX.TXT. For help see included help file.");
  EXPECT_EQ(r.last().waitFor, "line 1");
}

TEST(StartUp, LastLineOfListFileCountsEvenWhenEmpty) {
  ScratchFolder dir;
  dir.write("OMBRELIX.TXT", "C:\\GAMES\\AUDIOT.CK4\r\n\r\n");
  const RunResult r = dir.run({}, "> \n");
  ASSERT_EQ(r.exitStatus, 0);
  EXPECT_EQ(r.last().row(0), "To use Ombrelix, just drag-and-drop the soundfile (Or data, executable file");
}

TEST(StartUp, LastLineOfListFileIsTheTarget) {
  ScratchFolder dir;
  dir.write("OMBRELIX.TXT", "first.txt\nMISSING.CK1");
  const RunResult r = dir.run({}, "Enter\n");
  ASSERT_EQ(r.exitStatus, 0);
  EXPECT_EQ(r.last().row(1), "ERROR WITH FILE MISSING.CK1");
}

TEST(StartUp, MissingTargetShowsErrorFrame) {
  ScratchFolder dir;
  const RunResult r = dir.run({"c:\\game\\audiot.ck4"}, "x\n");
  ASSERT_EQ(r.exitStatus, 0);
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
  ASSERT_EQ(r.exitStatus, 0);
  EXPECT_EQ(r.last().row(1), "ERROR WITH FILE KEEN\\LIST.TXT");
}

TEST(StartUp, TwoDroppedFilesFormOneMissingTarget) {
  ScratchFolder dir;
  dir.write("A.CK1", "x");
  const RunResult r = dir.run({"A.CK1", "B.CK1"}, "x\n");
  EXPECT_EQ(r.last().row(1), "ERROR WITH FILE A.CK1 B.CK1");
}

TEST(StartUp, ScriptRunningOutEndsWithStatusThree) {
  ScratchFolder dir;
  const RunResult r = dir.run({}, "");
  EXPECT_EQ(r.exitStatus, 3);
  EXPECT_NE(r.stdErr.find("key script: expected a line at item 1"), std::string::npos) << r.stdErr;
}

}  // namespace
