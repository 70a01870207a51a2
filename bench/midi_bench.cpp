// MIDI conversion speed: a 5-minute, 16-channel file (some 40,000 notes,
// far more than a 64K song holds, so the conversion ends early while the
// whole file is still read), a 5-minute file sparse enough to convert whole,
// and the way back from a full song to MIDI.
#include <benchmark/benchmark.h>

#include "fixtures_midi.h"
#include "music/midi_export.h"
#include "music/midi_file.h"
#include "music/midi_import.h"

namespace {

const Bytes& denseFile() {
  static const Bytes f = denseMidiSong(300, 16, 24);
  return f;
}

const Bytes& sparseFile() {
  static const Bytes f = denseMidiSong(300, 16, 768);
  return f;
}

void reportSong(benchmark::State& state, const MidiImportResult& r, size_t fileBytes) {
  state.counters["midi_bytes"] = static_cast<double>(fileBytes);
  state.counters["notes"] = r.summary.notes;
  state.counters["song_seconds"] = r.summary.seconds;
  state.counters["record_bytes"] = static_cast<double>(r.songRecords.size());
}

void ReadDenseMidi(benchmark::State& state) {
  size_t events = 0;
  for (auto _ : state) {
    const MidiFileContent c = readMidiFile(denseFile());
    events = c.events.size();
    benchmark::DoNotOptimize(events);
  }
  state.counters["events"] = static_cast<double>(events);
}

void ConvertDenseMidi(benchmark::State& state) {
  MidiImportResult r;
  for (auto _ : state) {
    r = convertMidiToImf(denseFile(), {});
    benchmark::DoNotOptimize(r.songRecords.data());
  }
  reportSong(state, r, denseFile().size());
}

void ConvertSparseMidi(benchmark::State& state) {
  MidiImportResult r;
  for (auto _ : state) {
    r = convertMidiToImf(sparseFile(), {});
    benchmark::DoNotOptimize(r.songRecords.data());
  }
  reportSong(state, r, sparseFile().size());
}

void ExportFullSong(benchmark::State& state) {
  const Bytes records = convertMidiToImf(denseFile(), {}).songRecords;
  for (auto _ : state) {
    Bytes midi = convertImfToMidi(records, 560);
    benchmark::DoNotOptimize(midi.data());
  }
  state.counters["record_bytes"] = static_cast<double>(records.size());
}

}  // namespace

BENCHMARK(ReadDenseMidi)->Unit(benchmark::kMillisecond);
BENCHMARK(ConvertDenseMidi)->Unit(benchmark::kMillisecond);
BENCHMARK(ConvertSparseMidi)->Unit(benchmark::kMillisecond);
BENCHMARK(ExportFullSong)->Unit(benchmark::kMillisecond);
