// How long Space blocks the editor for a sound effect, against the sound's
// own length: the real program with the scripted console, the player on
// SDL's disk audio driver (which takes samples at playing speed, as a device
// does). A run that presses Space is timed against one that does not, and
// the difference less the sound's length is what the user waits beyond it.
#include <benchmark/benchmark.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "fixtures_audiot.h"

namespace {

namespace fs = std::filesystem;

// Half a second: 70 tones at 140 a second.
constexpr double kSoundSeconds = 0.5;

struct PlayScenario {
  fs::path dir;
  PlayScenario() {
    char tmpl[] = "/tmp/ombrelix-bench-XXXXXX";
    dir = ::mkdtemp(tmpl);
    std::vector<Bytes> chunks = keen4DemoChunks();
    chunks[0] = pcSoundChunk(Bytes(70, '\x28'), 10, "TONE");
    const AudiotFiles f = buildCompressedAudio(chunks);
    std::ofstream(dir / "AUDIO.CK4", std::ios::binary) << f.data;
    std::ofstream(dir / "AUDIOHED.CK4", std::ios::binary) << f.header;
    std::ofstream(dir / "AUDIODCT.CK4", std::ios::binary) << f.dictionary;
    std::error_code ec;
    fs::copy_file(fs::path(OMBRELIX_BUILD_DIR) / "OMBRELIX.DAT", dir / "OMBRELIX.DAT", ec);
  }
  ~PlayScenario() {
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
  // Seconds the run took; negative when it failed.
  double run(const std::string& keys) const {
    std::ofstream(dir / ".keys", std::ios::binary) << keys;
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = ::fork();
    if (pid == 0) {
      if (::chdir(dir.c_str()) != 0) ::_exit(120);
      std::freopen("/dev/null", "w", stderr);
      ::setenv("OMBRELIX_CONSOLE", "script", 1);
      ::setenv("OMBRELIX_KEYS", ".keys", 1);
      ::setenv("SDL_AUDIODRIVER", "disk", 1);
      // The player runs in a folder of its own: the device file is named in full.
      ::setenv("SDL_DISKAUDIOFILE", (dir / "device.raw").c_str(), 1);
      ::unsetenv("VOXTRAM_WAV");
      ::execl(OMBRELIX_BINARY, "ombrelix", "AUDIO.CK4", static_cast<char*>(nullptr));
      ::_exit(127);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? seconds : -1;
  }
};

void SpaceBlocking(benchmark::State& state) {
  PlayScenario s;
  double overSound = 0;
  for (auto _ : state) {
    const double without = s.run("Esc\n");
    const double with = s.run("Space\nEsc\n");
    if (without < 0 || with < 0) {
      state.SkipWithError("the program failed");
      break;
    }
    state.SetIterationTime(with - without);
    overSound += with - without - kSoundSeconds;
  }
  state.counters["sound_ms"] = kSoundSeconds * 1000;
  state.counters["beyond_sound_ms"] = benchmark::Counter(overSound * 1000, benchmark::Counter::kAvgIterations);
}

}  // namespace

BENCHMARK(SpaceBlocking)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);
