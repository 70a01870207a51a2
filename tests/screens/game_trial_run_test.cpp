// G in the sound list: the game started beside the editor on a copy of its
// folder holding the archive as it is now. A stand-in dosbox on the path
// records how it was started.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "archive/audio_formats.h"
#include "fixtures_games.h"
#include "support/program_run.h"

namespace {

namespace fs = std::filesystem;

TEST(TryInGameKey, StartsDosboxOnACopyWithTheUnsavedArchive) {
  const Bytes bank = buildKeen1ShapedSnd();
  const ScratchFolder user, tools;
  user.write("SOUNDS.CK1", bank);
  user.write("KEEN1.EXE", "MZ stand-in");
  tools.write("bin/dosbox", "#!/bin/sh\nprintf '%s\\n' \"$PWD\" \"$@\" > \"" + tools.file("started") + "\"\n");
  fs::permissions(tools.file("bin/dosbox"), fs::perms::owner_all);
  const char* path = std::getenv("PATH");
  // A sound is added (not saved), the game is started, the editor is left without saving.
  const RunResult r = user.run({"SOUNDS.CK1"}, "Ins\nEnter\nG\nEsc\n> y\n",
                               {"PATH=" + tools.file("bin") + ":" + (path ? path : ""), "TMPDIR=" + tools.path()});
  ASSERT_EQ(r.exitStatus, 0) << r.stdErr;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!tools.exists("started") && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  const Bytes started = tools.read("started");
  ASSERT_FALSE(started.empty());
  const std::string game = started.substr(0, started.find('\n'));
  const std::string scratch = fs::path(game).parent_path().string();
  EXPECT_EQ(started, game + "\n-conf\n" + scratch + "/dosbox.conf\n");
  EXPECT_EQ(scratch.rfind(tools.path() + "/ombrelix-game-", 0), 0u) << scratch;
  bool shown = false;
  for (const ScreenDump& s : r.screens)
    shown = shown || s.flowing().find("DOSBox runs KEEN1.EXE from " + game + ".") != std::string::npos;
  EXPECT_TRUE(shown);
  // The copy has the added sound; the user's folder is as it was.
  SoundArchive copied;
  EXPECT_EQ(parseSndFile(tools.read(fs::relative(game + "/SOUNDS.CK1", tools.path()).string()), copied), 64);
  EXPECT_EQ(copied.entries[63].name.substr(0, 9), "New_Sound");
  EXPECT_EQ(tools.read(fs::relative(game + "/KEEN1.EXE", tools.path()).string()), "MZ stand-in");
  EXPECT_EQ(user.read("SOUNDS.CK1"), bank);
  EXPECT_EQ(folderEntries(user.path()), (std::vector<std::string>{".keys", ".screens", ".stderr", "KEEN1.EXE", "SOUNDS.CK1"}));  // and the run's own files
}

TEST(TryInGameKey, TellsWhatIsMissing) {
  const ScratchFolder user, tools;
  user.write("SOUNDS.CK1", buildKeen1ShapedSnd());
  struct Case {
    const char* name;
    bool exe;
    std::string notice;
  };
  for (const Case& c : {Case{"no DOSBox", true, "DOSBox is not installed (apt install dosbox gets it)."},
                        Case{"no executable", false, "Not found; the game cannot be started without its executable."}}) {
    SCOPED_TRACE(c.name);
    if (c.exe) user.write("KEEN1.EXE", "MZ stand-in");
    const RunResult r = user.run({"SOUNDS.CK1"}, "G\nEsc\n", {"PATH=" + tools.path(), "TMPDIR=" + tools.path()});
    ASSERT_EQ(r.exitStatus, 0) << r.stdErr;
    ASSERT_GE(r.screens.size(), 2u);
    EXPECT_NE(r.screens[1].flowing().find(c.notice), std::string::npos) << r.screens[1].text();
    EXPECT_TRUE(fs::is_empty(tools.path()));
    if (c.exe) fs::remove(user.file("KEEN1.EXE"));
  }
}

}  // namespace
