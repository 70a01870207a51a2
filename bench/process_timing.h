// Whole processes timed from outside, from the start to the reaped exit, and
// two commands timed side by side: the program against its peer (cp -r, an
// empty program, a minimal SDL2 program), one after the other in alternating
// order, so that a machine whose speed drifts moves both alike.
#pragma once
#include <benchmark/benchmark.h>

#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

struct Command {
  std::string program;  // a path, or a name looked up in PATH
  std::vector<std::string> args;
  std::filesystem::path folder;  // where it runs
  std::vector<std::pair<std::string, std::string>> environment;  // set for it alone
  std::vector<std::string> unset;                                 // taken away for it alone
};

// Seconds from the start to the reaped exit; negative when it could not run or
// did not exit with 0. Its standard input and outputs are /dev/null.
double timeCommand(const Command& command);

// Runs commands one after the other in one timing; negative when one fails.
double timeCommands(const std::vector<Command>& commands);

// A benchmark of the program (a) against its peer (b): each iteration times
// both, each after prepare() (not timed), a first on even iterations and b
// first on odd ones. The benchmark's time is a's; the counters are the peer's
// milliseconds ("peer_ms") and the ratio of a's total to b's ("ratio").
void runAgainstPeer(benchmark::State& state, const std::function<void()>& prepare,
                    const std::function<double()>& a, const std::function<double()>& b);

// The folder the benchmark binary was built into (OMBRELIX_BUILD_DIR).
std::filesystem::path buildFolder();
