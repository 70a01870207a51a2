// What a user waits for, measured on the real program (scripted console):
// start to the first drawn list, a quicksave, an export of all as waves and
// a rebuild from the export, on the Keen 4 demo and on a 399-entry archive;
// and the same export and rebuild through ombrelix-batch; the recordings of
// every entry from both, and a 5-minute, 16-channel MIDI file converted by
// ombrelix-batch midi2imf, start to end.
#include <benchmark/benchmark.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "fixtures_audiot.h"
#include "fixtures_midi.h"

namespace {

namespace fs = std::filesystem;

void writeFile(const fs::path& p, const Bytes& b) { std::ofstream(p, std::ios::binary) << b; }

// 150 PC sounds, 150 AdLib sounds, 50 empty reserved chunks, 49 songs.
AudiotFiles bigArchive() {
  const std::vector<Bytes> demo = keen4DemoChunks();
  std::vector<Bytes> chunks;
  for (int i = 0; i < 150; ++i) chunks.push_back(demo[i % 6]);
  for (int i = 0; i < 150; ++i) chunks.push_back(demo[6 + i % 6]);
  for (int i = 0; i < 50; ++i) chunks.emplace_back();
  for (int i = 0; i < 49; ++i) chunks.push_back(demo[18 + i % 2]);
  return buildCompressedAudio(chunks);
}

struct Scenario {
  fs::path dir;
  explicit Scenario(const AudiotFiles& files) {
    char tmpl[] = "/tmp/ombrelix-bench-XXXXXX";
    dir = ::mkdtemp(tmpl);
    writeFile(dir / "AUDIO.CK4", files.data);
    writeFile(dir / "AUDIOHED.CK4", files.header);
    writeFile(dir / "AUDIODCT.CK4", files.dictionary);
    std::error_code ec;
    fs::copy_file(fs::path(OMBRELIX_BUILD_DIR) / "OMBRELIX.DAT", dir / "OMBRELIX.DAT", ec);
  }
  ~Scenario() {
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
  // Runs the program on target with the key script; returns its exit status.
  int run(const std::string& target, const std::string& keys) const {
    writeFile(dir / ".keys", keys);
    const pid_t pid = ::fork();
    if (pid == 0) {
      if (::chdir(dir.c_str()) != 0) ::_exit(120);
      std::freopen("/dev/null", "w", stderr);
      ::setenv("OMBRELIX_CONSOLE", "script", 1);
      ::setenv("OMBRELIX_KEYS", ".keys", 1);
      ::execl(OMBRELIX_BINARY, "ombrelix", target.c_str(), static_cast<char*>(nullptr));
      ::_exit(127);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  // Runs ombrelix-batch with the arguments; returns its exit status.
  int runBatch(std::vector<std::string> args) const {
    const pid_t pid = ::fork();
    if (pid == 0) {
      if (::chdir(dir.c_str()) != 0) ::_exit(120);
      std::freopen("/dev/null", "w", stderr);
      std::vector<char*> argv = {const_cast<char*>("ombrelix-batch")};
      for (auto& a : args) argv.push_back(a.data());
      argv.push_back(nullptr);
      ::execv(OMBRELIX_BATCH_BINARY, argv.data());
      ::_exit(127);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
};

void runScenario(benchmark::State& state, const AudiotFiles& files, const std::string& target,
                 const std::string& keys, bool exportFirst) {
  Scenario s(files);
  if (exportFirst && s.run("AUDIO.CK4", "E\nW\nEsc\n") != 0) state.SkipWithError("export failed");
  for (auto _ : state)
    if (s.run(target, keys) != 0) state.SkipWithError("the program failed");
}

const AudiotFiles& keen4() {
  static const AudiotFiles f = buildKeen4Demo();
  return f;
}
const AudiotFiles& big() {
  static const AudiotFiles f = bigArchive();
  return f;
}

void runBatchScenario(benchmark::State& state, const AudiotFiles& files, const std::vector<std::string>& args,
                      bool exportFirst) {
  Scenario s(files);
  if (exportFirst && s.run("AUDIO.CK4", "E\nW\nEsc\n") != 0) state.SkipWithError("export failed");
  for (auto _ : state)
    if (s.runBatch(args) != 0) state.SkipWithError("ombrelix-batch failed");
}

void FirstList_Keen4(benchmark::State& s) { runScenario(s, keen4(), "AUDIO.CK4", "Esc\n", false); }
void FirstList_399(benchmark::State& s) { runScenario(s, big(), "AUDIO.CK4", "Esc\n", false); }
void Quicksave_Keen4(benchmark::State& s) { runScenario(s, keen4(), "AUDIO.CK4", "Q\nEsc\n", false); }
void Quicksave_399(benchmark::State& s) { runScenario(s, big(), "AUDIO.CK4", "Q\nEsc\n", false); }
void ExportAllWaves_Keen4(benchmark::State& s) { runScenario(s, keen4(), "AUDIO.CK4", "E\nW\nEsc\n", false); }
void ExportAllWaves_399(benchmark::State& s) { runScenario(s, big(), "AUDIO.CK4", "E\nW\nEsc\n", false); }
// The rebuild replaces AUDIO.CK4 beside the export folder after a yes, and
// ends with a key.
void Rebuild_Keen4(benchmark::State& s) { runScenario(s, keen4(), "AUDIO\\LIST.TXT", "> y\nx\n", true); }
void Rebuild_399(benchmark::State& s) { runScenario(s, big(), "AUDIO\\LIST.TXT", "> y\nx\n", true); }
const std::vector<std::string> kBatchExport = {"export", "AUDIO.CK4", "OUT", "--format", "wave"};
const std::vector<std::string> kBatchRebuild = {"rebuild", "AUDIO/LIST.TXT", "OUT"};
void BatchExportWaves_Keen4(benchmark::State& s) { runBatchScenario(s, keen4(), kBatchExport, false); }
void BatchExportWaves_399(benchmark::State& s) { runBatchScenario(s, big(), kBatchExport, false); }
void BatchRebuild_Keen4(benchmark::State& s) { runBatchScenario(s, keen4(), kBatchRebuild, true); }
void BatchRebuild_399(benchmark::State& s) { runBatchScenario(s, big(), kBatchRebuild, true); }
void RecordAll_Keen4(benchmark::State& s) { runScenario(s, keen4(), "AUDIO.CK4", "E\nL\nEsc\n", false); }
void BatchRecordAll_Keen4(benchmark::State& s) {
  runBatchScenario(s, keen4(), {"render", "AUDIO.CK4", "--all", "OUT"}, false);
}
void BatchMidiToImf_5min16Channels(benchmark::State& state) {
  Scenario s(keen4());
  writeFile(s.dir / "DENSE.MID", denseMidiSong(300, 16, 24));
  for (auto _ : state)
    if (s.runBatch({"midi2imf", "DENSE.MID", "DENSE.IMF"}) != 0) state.SkipWithError("ombrelix-batch failed");
}

}  // namespace

BENCHMARK(FirstList_Keen4)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(FirstList_399)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(Quicksave_Keen4)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(Quicksave_399)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(ExportAllWaves_Keen4)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(ExportAllWaves_399)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(Rebuild_Keen4)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(Rebuild_399)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BatchExportWaves_Keen4)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BatchExportWaves_399)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BatchRebuild_Keen4)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BatchRebuild_399)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(RecordAll_Keen4)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BatchRecordAll_Keen4)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BatchMidiToImf_5min16Channels)->Unit(benchmark::kMillisecond)->UseRealTime();
