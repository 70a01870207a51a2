// Start-up against programs that do nothing of ours: to the first drawn list
// (scripted console) against an empty program linked to the same shared
// libraries, and to the first frame of the window against a minimal SDL2
// program that shows a picture of the same size, both under the X server
// named by DISPLAY (scripts/bench starts Xvfb) and both ended by a preloaded
// library at their first SDL_RenderPresent.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "scenario.h"

namespace {

void runFirstList(benchmark::State& state, const AudiotFiles& files) {
  Scenario s(files);
  const Command list = s.editor("AUDIO.CK4", "Esc\n");
  const Command empty = s.here(OMBRELIX_EMPTY_BINARY, {});
  runAgainstPeer(
      state, [] {}, [&] { return timeCommand(list); }, [&] { return timeCommand(empty); });
}

void runFirstFrame(benchmark::State& state) {
  const char* display = std::getenv("DISPLAY");
  if (!display || !*display) return state.SkipWithError("no DISPLAY (scripts/bench starts Xvfb)");
  Scenario s(buildKeen4Demo());
  const std::pair<std::string, std::string> preload = {"LD_PRELOAD", OMBRELIX_FIRST_FRAME_EXIT};
  Command window{OMBRELIX_BINARY, {"AUDIO.CK4"}, s.dir, {{"OMBRELIX_CONSOLE", "window"}, preload}, {"OMBRELIX_KEYS"}};
  Command minimal{OMBRELIX_SDL_MINIMAL_BINARY, {}, s.dir, {preload}, {}};
  for (Command* c : {&window, &minimal}) {
    c->environment.emplace_back("SDL_VIDEODRIVER", "x11");
    c->unset.push_back("WAYLAND_DISPLAY");
  }
  runAgainstPeer(
      state, [] {}, [&] { return timeCommand(window); }, [&] { return timeCommand(minimal); });
}

// scripts/bench reads these by name.
void FirstListAgainstEmpty_Keen4(benchmark::State& state) { runFirstList(state, buildKeen4Demo()); }
void FirstListAgainstEmpty_399(benchmark::State& state) {
  runFirstList(state, buildCompressedAudio(chunksOfEntries(399)));
}
void FirstFrameAgainstSdl(benchmark::State& state) { runFirstFrame(state); }

}  // namespace

BENCHMARK(FirstListAgainstEmpty_Keen4)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);
BENCHMARK(FirstListAgainstEmpty_399)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);
BENCHMARK(FirstFrameAgainstSdl)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(4);
