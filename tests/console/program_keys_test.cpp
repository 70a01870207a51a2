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

TEST(ProgramKeys, CloseRequestIsNoCommand) {
  ScratchFolder dir;
  dir.write("SOUNDS.CK1", buildSndFile(demoSndSounds()));
  const RunResult r = dir.run({"SOUNDS.CK1"}, "Down\nClose\nClose\nEsc\n");
  ASSERT_EQ(r.exitStatus, 0) << r.stdErr;
  ASSERT_EQ(r.screens.size(), 4u);
  EXPECT_TRUE(seen(r.screens[1]) != seen(r.screens[0]));
  EXPECT_TRUE(seen(r.screens[2]) == seen(r.screens[1]));
  EXPECT_TRUE(seen(r.screens[3]) == seen(r.screens[1]));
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
