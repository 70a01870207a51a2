// Rendering speed of IMF songs through the emulated OPL2, as a multiple of
// real time: a minute of nine busy FM voices, whole and in the player's
// 512-sample pieces.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "audio/song_render.h"
#include "music/imf_song.h"

namespace {

constexpr int kSongSeconds = 60;

void add(Bytes& records, int reg, int value, int delay = 0) {
  appendImfRecord(records, {static_cast<uint8_t>(reg), static_cast<uint8_t>(value), static_cast<int16_t>(delay)});
}

// Nine FM voices with feedback, one of them given a new note (or a key-off)
// every 11 ms on average, for a minute at 560 ticks a second.
Bytes busySong() {
  std::mt19937 rng(17);
  Bytes records;
  add(records, 0x00, 0x00);
  add(records, 0x01, 0x20);
  for (int ch = 0; ch < 9; ++ch) {
    const int m = (ch / 3) * 8 + ch % 3;
    const int settings[][2] = {{0x20, 0x01}, {0x23, 0x01}, {0x40, 0x18}, {0x43, 0x04}, {0x60, 0xF4}, {0x63, 0xF3},
                               {0x80, 0x55}, {0x83, 0x47}, {0xE0, ch % 4}, {0xE3, 0x00}};
    for (const auto& [reg, value] : settings) add(records, reg + m, value);
    add(records, 0xC0 + ch, 0x0A);
  }
  int ticks = 0;
  while (ticks < kSongSeconds * kKeenSongTempo) {
    const int ch = static_cast<int>(rng() % 9);
    const int delay = static_cast<int>(rng() % 13);
    const int keyOn = rng() % 4 != 0 ? 0x20 : 0;
    add(records, 0xA0 + ch, static_cast<int>(0x80 + rng() % 0x80));
    add(records, 0xB0 + ch, static_cast<int>(keyOn | 1 | (2 + rng() % 4) << 2), delay);
    ticks += delay;
  }
  // The length word counts at most 64K of records.
  if (records.size() > kMaxSongBytes) records.resize(kMaxSongBytes - kMaxSongBytes % kImfRecordBytes);
  Bytes song;
  appendU16(song, static_cast<uint32_t>(records.size()));
  return song + records;
}

const Bytes& song() {
  static const Bytes s = busySong();
  return s;
}

void reportRealTime(benchmark::State& state) {
  state.counters["x_realtime"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * kSongSeconds, benchmark::Counter::kIsRate);
}

void SongRenderWhole(benchmark::State& state) {
  for (auto _ : state) {
    SongSamples r = renderWholeSong(song(), kKeenSongTempo);
    if (r.samples.size() < static_cast<size_t>(kSongSeconds) * kSampleRate) state.SkipWithError("too short");
    benchmark::DoNotOptimize(r.samples.data());
  }
  reportRealTime(state);
}

void SongRenderStreamed(benchmark::State& state) {
  std::vector<int16_t> piece(512);
  for (auto _ : state) {
    std::optional<SongStream> stream = startSongStream(song(), kKeenSongTempo);
    while (!songFinished(*stream)) {
      renderSongSamples(*stream, piece);
      benchmark::DoNotOptimize(piece.data());
    }
  }
  reportRealTime(state);
}

}  // namespace

BENCHMARK(SongRenderWhole)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(SongRenderStreamed)->Unit(benchmark::kMillisecond)->UseRealTime();
