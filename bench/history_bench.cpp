// What the undo history costs on a 399-entry archive shaped like a Keen 4-6
// game's (150 PC speaker and 150 AdLib sounds, 50 reserved chunks, 49 songs
// of about a minute): a step for a priority change and for a song editor
// command (the song's entry and its editor states), taking a step back and
// forth, next to the copy of the whole archive every command already takes
// to put back a mistake. The counters give the bytes a step holds and the
// bytes of the archive's entries.
#include <benchmark/benchmark.h>

#include <vector>

#include "app/edit_history.h"
#include "fixtures_audiot.h"

namespace {

SoundArchive gameShapedArchive() {
  const std::vector<Bytes> game = gameShapedChunks(4);
  std::vector<Bytes> pc, adlib, songs;
  for (size_t i = 0; i < 60; ++i) pc.push_back(game[i]);
  for (size_t i = 60; i < 120; ++i) adlib.push_back(game[i]);
  for (size_t i = 180; i < game.size(); ++i) songs.push_back(game[i]);
  SoundArchive a;
  a.entryCount = kMaxEntries;
  a.pcCount = 150;
  a.firstSong = 350;
  a.songCount = 49;
  for (int i = 0; i < kMaxEntries; ++i) {
    SoundEntry& e = a.entries[static_cast<size_t>(i)];
    if (i < 150) e.data = pc[static_cast<size_t>(i) % pc.size()];
    if (i >= 150 && i < 300) {
      e.data = adlib[static_cast<size_t>(i) % adlib.size()];
      e.instrument = e.data.substr(6, kInstrumentBytes);
    }
    if (i >= 350) e.data = songs[static_cast<size_t>(i) % songs.size()];
    e.priority = i % 100;
  }
  return a;
}

int64_t entryBytes(const SoundArchive& a) {
  int64_t n = 0;
  for (const SoundEntry& e : a.entries) n += static_cast<int64_t>(e.data.size() + e.name.size() + e.instrument.size());
  return n;
}

void reportSizes(benchmark::State& state, const EditHistory& h, const SoundArchive& a) {
  state.counters["step_bytes"] = h.undoSteps.empty() ? 0.0 : static_cast<double>(h.undoSteps.back().bytes);
  state.counters["history_bytes"] = static_cast<double>(h.bytes);
  state.counters["archive_bytes"] = static_cast<double>(entryBytes(a));
}

void HistoryStep_Priority_399(benchmark::State& state) {
  SoundArchive a = gameShapedArchive();
  EditHistory h;
  startHistory(h, a);
  int k = 0;
  for (auto _ : state) {
    a.entries[10].priority = ++k % 256;
    HistoryStep step;
    step.what = "priority of entry 10";
    benchmark::DoNotOptimize(recordChange(h, a, std::move(step)));
  }
  reportSizes(state, h, a);
}

void HistoryStep_SongCommand_399(benchmark::State& state) {
  SoundArchive a = gameShapedArchive();
  EditHistory h;
  startHistory(h, a);
  const Bytes original = a.entries[360].data;
  SongEditorState song;
  song.song = parseSong(original);
  int k = 0;
  for (auto _ : state) {
    // A speed change: the entry's records all change, the length stays.
    a.entries[360].data = original;
    a.entries[360].data[10] = static_cast<char>(++k);
    HistoryStep step;
    step.what = "speed of entry 360";
    step.songBefore = song;
    step.songAfter = song;
    benchmark::DoNotOptimize(recordChange(h, a, std::move(step)));
  }
  reportSizes(state, h, a);
}

void HistoryUndoRedo_399(benchmark::State& state) {
  SoundArchive a = gameShapedArchive();
  EditHistory h;
  startHistory(h, a);
  a.entries[10].priority = 99;
  HistoryStep step;
  step.what = "priority of entry 10";
  recordChange(h, a, std::move(step));
  for (auto _ : state) {
    benchmark::DoNotOptimize(undoChange(h, a));
    benchmark::DoNotOptimize(redoChange(h, a));
  }
}

void ArchiveCopy_399(benchmark::State& state) {
  const SoundArchive a = gameShapedArchive();
  for (auto _ : state) {
    SoundArchive copy = a;
    benchmark::DoNotOptimize(copy.entries[0].data.data());
  }
  state.counters["archive_bytes"] = static_cast<double>(entryBytes(a));
}

}  // namespace

BENCHMARK(HistoryStep_Priority_399)->Unit(benchmark::kMicrosecond);
BENCHMARK(HistoryStep_SongCommand_399)->Unit(benchmark::kMicrosecond);
BENCHMARK(HistoryUndoRedo_399)->Unit(benchmark::kMicrosecond);
BENCHMARK(ArchiveCopy_399)->Unit(benchmark::kMicrosecond);
