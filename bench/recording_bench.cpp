// Turning recordings into PC speaker sounds: ten seconds at 44.1 kHz of a
// tone gliding over the speaker's range with gaps, and of noise (every lag
// searched), in both forms; and reading the same tone from a 16-bit WAV.
#include <benchmark/benchmark.h>

#include <cmath>
#include <numbers>
#include <random>

#include "audio/wav_file.h"
#include "exchange/recording_import.h"

namespace {

constexpr int kRate = 44100;

std::vector<float> gliding() {
  std::vector<float> s(10 * kRate);
  double phase = 0;
  for (size_t i = 0; i < s.size(); ++i) {
    const double t = static_cast<double>(i) / kRate;
    const double hz = 80 * std::pow(50.0, std::fmod(t, 2.5) / 2.5);
    // A gap of a tenth of a second every second.
    s[i] = std::fmod(t, 1.0) < 0.9 ? 0.5f * static_cast<float>(std::sin(2 * std::numbers::pi * phase)) : 0.0f;
    phase += hz / kRate;
  }
  return s;
}

std::vector<float> noise() {
  std::mt19937 random(3);
  std::uniform_real_distribution<float> d(-0.5f, 0.5f);
  std::vector<float> s(10 * kRate);
  for (float& v : s) v = d(random);
  return s;
}

void convertTenSeconds(benchmark::State& state, const std::vector<float>& samples, int soundForm) {
  const RecordingOptions options = recordingOptionsFor(soundForm);
  for (auto _ : state) benchmark::DoNotOptimize(convertRecording(samples, kRate, options));
}

void BM_ConvertGlide(benchmark::State& state) { convertTenSeconds(state, gliding(), static_cast<int>(state.range(0))); }
void BM_ConvertNoise(benchmark::State& state) { convertTenSeconds(state, noise(), static_cast<int>(state.range(0))); }

void BM_ReadWav(benchmark::State& state) {
  std::vector<int16_t> pcm;
  for (const float v : gliding()) pcm.push_back(static_cast<int16_t>(v * 32767));
  const Bytes file = writeWavFile(pcm, kRate);
  for (auto _ : state) benchmark::DoNotOptimize(readWavFile(file));
}

}  // namespace

BENCHMARK(BM_ConvertGlide)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ConvertNoise)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadWav)->Unit(benchmark::kMillisecond);
