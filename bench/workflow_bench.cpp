// What a user waits for, measured on the real program (scripted console) and
// on ombrelix-batch as whole processes: opening an archive to the first drawn
// list, a quicksave, the export of all as waves and the rebuild from the
// export's LIST.TXT, at 50, 200 and 399 entries, so that the growth with the
// number of entries shows; the export of all at 399 entries against copying
// the folder it writes with cp -r and one sync of the copy; the recordings of
// every entry from both, render --all on every core against one, and a 5-minute, 16-channel MIDI file converted by
// ombrelix-batch midi2imf, start to end.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "fixtures_midi.h"
#include "scenario.h"

namespace {

namespace fs = std::filesystem;

const AudiotFiles& archiveOf(int entries) {
  static std::map<int, AudiotFiles> made;
  auto found = made.find(entries);
  if (found == made.end()) found = made.emplace(entries, buildCompressedAudio(chunksOfEntries(entries))).first;
  return found->second;
}

const std::string kExportKeys = "E\nW\nEsc\n";

// The export of all as waves into AUDIO/, done before a rebuild is timed.
bool exportFirst(const Scenario& s) { return timeCommand(s.editor("AUDIO.CK4", kExportKeys)) >= 0; }

void timeEach(benchmark::State& state, const std::function<void()>& prepare, const Command& command) {
  for (auto _ : state) {
    prepare();
    const double t = timeCommand(command);
    if (t < 0) {
      state.SkipWithError("the program failed");
      break;
    }
    state.SetIterationTime(t);
  }
}

enum class Workflow { Open, Quicksave, Export, Rebuild, BatchExport, BatchRebuild, RecordAll, BatchRecordAll };

void runWorkflowOn(benchmark::State& state, Workflow workflow, const AudiotFiles& files) {
  Scenario s(files);
  const auto nothing = [] {};
  switch (workflow) {
    case Workflow::Open:
      timeEach(state, nothing, s.editor("AUDIO.CK4", "Esc\n"));
      break;
    case Workflow::Quicksave:
      timeEach(state, nothing, s.editor("AUDIO.CK4", "Q\nEsc\n"));
      break;
    case Workflow::Export:
      // Into a new folder each time, as a first export goes.
      timeEach(state, [&] { s.remove("AUDIO"); }, s.editor("AUDIO.CK4", kExportKeys));
      break;
    case Workflow::Rebuild:
      // It replaces AUDIO.CK4 beside the export folder after a yes, and ends with a key.
      if (!exportFirst(s)) return state.SkipWithError("the export failed");
      timeEach(state, nothing, s.editor("AUDIO\\LIST.TXT", "> y\nx\n"));
      break;
    case Workflow::BatchExport:
      timeEach(state, [&] { s.remove("OUT"); }, s.batch({"export", "AUDIO.CK4", "OUT", "--format", "wave"}));
      break;
    case Workflow::BatchRebuild:
      if (!exportFirst(s)) return state.SkipWithError("the export failed");
      timeEach(state, nothing, s.batch({"rebuild", "AUDIO/LIST.TXT", "OUT"}));
      break;
    case Workflow::RecordAll:
      timeEach(state, nothing, s.editor("AUDIO.CK4", "E\nL\nEsc\n"));
      break;
    case Workflow::BatchRecordAll:
      timeEach(state, nothing, s.batch({"render", "AUDIO.CK4", "--all", "OUT"}));
      break;
  }
}

void runWorkflow(benchmark::State& state, Workflow workflow, int entries) {
  runWorkflowOn(state, workflow, archiveOf(entries));
}

// The export of all against cp -r of the folder it writes and one sync of
// the copy (syncfs, as the export syncs once at its end), both into a new
// folder each time.
void runExportAgainstCopy(benchmark::State& state, bool batch) {
  Scenario s(archiveOf(399));
  if (!exportFirst(s)) return state.SkipWithError("the export failed");
  fs::rename(s.dir / "AUDIO", s.dir / "EXPORTED");
  const Command exporting = batch ? s.batch({"export", "AUDIO.CK4", "AUDIO", "--format", "wave"})
                                  : s.editor("AUDIO.CK4", kExportKeys);
  const std::vector<Command> copying = {s.here("cp", {"-r", "EXPORTED", "COPY"}), s.here("sync", {"-f", "COPY"})};
  runAgainstPeer(
      state,
      [&] {
        s.remove("AUDIO");
        s.remove("COPY");
      },
      [&] { return timeCommand(exporting); }, [&] { return timeCommands(copying); });
}

// render --all on every core against the same run on one (--jobs 1), each
// into a new folder: the speed-up of rendering the entries side by side.
void runRenderAllAgainstSerial(benchmark::State& state) {
  Scenario s(archiveOf(399));
  const Command parallel = s.batch({"render", "AUDIO.CK4", "--all", "OUT"});
  const Command serial = s.batch({"render", "AUDIO.CK4", "--all", "OUT", "--jobs", "1"});
  runAgainstPeer(state, [&] { s.remove("OUT"); }, [&] { return timeCommand(parallel); },
                 [&] { return timeCommand(serial); });
}

void runMidiToImf(benchmark::State& state) {
  Scenario s(buildKeen4Demo());
  std::ofstream(s.dir / "DENSE.MID", std::ios::binary) << denseMidiSong(300, 16, 24);
  timeEach(state, [] {}, s.batch({"midi2imf", "DENSE.MID", "DENSE.IMF"}));
}

// scripts/bench reads these by name: WORKFLOW/ENTRIES and *AgainstCopy.
const bool kRegistered = [] {
  const std::pair<const char*, Workflow> workflows[] = {
      {"Open", Workflow::Open},         {"Quicksave", Workflow::Quicksave},
      {"Export", Workflow::Export},     {"Rebuild", Workflow::Rebuild},
      {"BatchExport", Workflow::BatchExport}, {"BatchRebuild", Workflow::BatchRebuild}};
  for (const auto& [name, workflow] : workflows)
    for (int entries : {50, 200, 399})
      benchmark::RegisterBenchmark((std::string(name) + "/" + std::to_string(entries)).c_str(),
                                   [workflow, entries](benchmark::State& st) { runWorkflow(st, workflow, entries); })
          ->Unit(benchmark::kMillisecond)
          ->UseManualTime();
  for (const auto& [name, workflow] :
       {std::pair{"RecordAll/Keen4", Workflow::RecordAll}, std::pair{"BatchRecordAll/Keen4", Workflow::BatchRecordAll}})
    benchmark::RegisterBenchmark(name, [workflow](benchmark::State& st) { runWorkflowOn(st, workflow, buildKeen4Demo()); })
        ->Unit(benchmark::kMillisecond)
        ->UseManualTime();
  benchmark::RegisterBenchmark("BatchMidiToImf/5min16Channels", runMidiToImf)->Unit(benchmark::kMillisecond)->UseManualTime();
  benchmark::RegisterBenchmark("RenderAllAgainstSerial/399", runRenderAllAgainstSerial)
      ->Unit(benchmark::kMillisecond)
      ->UseManualTime()
      ->Iterations(2);
  benchmark::RegisterBenchmark("ExportAgainstCopy/399", [](benchmark::State& st) { runExportAgainstCopy(st, false); })
      ->Unit(benchmark::kMillisecond)
      ->UseManualTime()
      ->Iterations(2);
  benchmark::RegisterBenchmark("BatchExportAgainstCopy/399",
                               [](benchmark::State& st) { runExportAgainstCopy(st, true); })
      ->Unit(benchmark::kMillisecond)
      ->UseManualTime()
      ->Iterations(2);
  return true;
}();

}  // namespace
