// Keys as the running editor takes them, and what happens when no console
// can be opened.
#include <gtest/gtest.h>

#include "fixtures.h"
#include "support/program_run.h"

namespace {

// What a person sees: the text and the circles (the selection mark is one).
std::string seen(const ScreenDump& d) { return d.text() + "\ncircles:" + d.circles; }

TEST(ProgramKeys, FunctionKeyActsAsItsLetter) {
  ScratchFolder dir;
  dir.write("SOUNDS.CK1", buildSndFile(demoSndSounds()));
  // F8 arrives as scan code 66, "B": the bitmap export of the selected sound.
  const RunResult byLetter = dir.run({"SOUNDS.CK1"}, "B\n> \nEsc\n");
  const RunResult byF8 = dir.run({"SOUNDS.CK1"}, "F8\n> \nEsc\n");
  ASSERT_EQ(byF8.exitStatus, 0) << byF8.stdErr;
  ASSERT_EQ(byF8.screens.size(), 3u);
  EXPECT_EQ(byF8.screens[1].waitFor, "line 2");
  EXPECT_NE(byF8.screens[1].text().find("Save sound file bitmap as:"), std::string::npos) << byF8.screens[1].text();
  ASSERT_EQ(byLetter.screens.size(), byF8.screens.size());
  for (size_t i = 0; i < byF8.screens.size(); ++i) EXPECT_TRUE(seen(byF8.screens[i]) == seen(byLetter.screens[i]));
}

TEST(ProgramKeys, CloseRequestAndCtrlCActAsEsc) {
  for (const char* key : {"Close", "Ctrl+C", "Esc"}) {
    ScratchFolder dir;
    dir.write("SOUNDS.CK1", buildSndFile(demoSndSounds()));
    // Nothing changed: the program ends at once.
    const RunResult quiet = dir.run({"SOUNDS.CK1"}, std::string("Down\n") + key + "\n");
    ASSERT_EQ(quiet.exitStatus, 0) << key << quiet.stdErr;
    EXPECT_EQ(quiet.screens.size(), 2u) << key;

    // An added sound: the question comes; n goes back to the list, y leaves.
    const std::string k = std::string(key) + "\n";
    const RunResult asked = dir.run({"SOUNDS.CK1"}, "Ins\nEnter\n" + k + "> n\n" + k + "> y\n");
    ASSERT_EQ(asked.exitStatus, 0) << key << asked.stdErr;
    ASSERT_EQ(asked.screens.size(), 6u) << key;
    EXPECT_EQ(asked.screens[3].row(22), "Leave without saving? (y/n)") << key;
    EXPECT_EQ(asked.screens[3].waitFor, "line 4") << key;
    EXPECT_TRUE(seen(asked.screens[4]) == seen(asked.screens[2])) << key;
    EXPECT_EQ(asked.screens[5].row(22), "Leave without saving? (y/n)") << key;
    EXPECT_EQ(dir.read("SOUNDS.CK1"), buildSndFile(demoSndSounds())) << key;
  }
}

TEST(ProgramKeys, NoConsoleEndsWithStatusOne) {
  const std::vector<std::vector<std::string>> environments = {
      {"OMBRELIX_CONSOLE=terminal"},  // standard input is not a terminal here
      {"OMBRELIX_CONSOLE=window", "DISPLAY=", "WAYLAND_DISPLAY=", "SDL_VIDEODRIVER=x11"},
  };
  for (const auto& env : environments) {
    ScratchFolder dir;
    const RunResult r = dir.run({}, "", env);
    EXPECT_EQ(r.exitStatus, 1) << env[0] << ": " << r.stdErr;
    EXPECT_NE(r.stdErr.find("no display, no terminal and no key script"), std::string::npos) << r.stdErr;
  }
}

}  // namespace
