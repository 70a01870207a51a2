#include "platform/exit_cleanup.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "support/program_run.h"

namespace {

TEST(ExitCleanup, RemovesNewestFirstOnceAndKeepsWhatWasForgotten) {
  ScratchFolder dir;
  const std::string folder = dir.file("private");
  std::filesystem::create_directories(folder);
  ASSERT_TRUE(removeAtExit(folder));
  for (const char* name : {"A", "B", "KEEP"}) {
    std::ofstream(folder + "/" + name) << name;
    ASSERT_TRUE(removeAtExit(folder + "/" + name));
  }
  forgetAtExit(folder + "/KEEP");
  runExitCleanup();
  // The folder could not go while KEEP was in it; the files registered after
  // it went first.
  EXPECT_EQ(folderEntries(folder), std::vector<std::string>{"KEEP"});
  // A second run has nothing left to do, even once the folder is empty.
  std::filesystem::remove(folder + "/KEEP");
  runExitCleanup();
  EXPECT_TRUE(std::filesystem::exists(folder));
  EXPECT_FALSE(removeAtExit(std::string(5000, 'x')));
  EXPECT_FALSE(removeAtExit(""));
}

TEST(ExitCleanup, StopsTheRegisteredChildren) {
  const pid_t child = ::fork();
  if (child == 0) {
    ::pause();
    ::_exit(0);
  }
  ASSERT_GT(child, 0);
  stopChildAtExit(child);
  runExitCleanup();
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM);
  // Forgotten, a child is left running.
  const pid_t other = ::fork();
  if (other == 0) {
    ::usleep(200000);
    ::_exit(7);
  }
  stopChildAtExit(other);
  forgetChildAtExit(other);
  runExitCleanup();
  ASSERT_EQ(::waitpid(other, &status, 0), other);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 7);
}

}  // namespace
