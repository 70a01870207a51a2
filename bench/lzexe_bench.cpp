// Unpacking a Keen-sized packed executable (300 KB load image, a relocation
// every 97 bytes) of each LZEXE version, in memory.
#include <benchmark/benchmark.h>

#include "exe/lzexe.h"
#include "fixtures_lzexe.h"

namespace {

constexpr size_t kImageBytes = 300000;

Bytes packedKeenSized(LzexeVersion version) {
  MzProgram program;
  program.image = syntheticLoadImage(LoadImageKind::Program, kImageBytes, 7);
  for (uint32_t at = 0x10; at < kImageBytes; at += 97)
    program.relocations.push_back({static_cast<uint16_t>(at & 0x0F), static_cast<uint16_t>(at >> 4)});
  return packLzexe(buildMzExecutable(program), version);
}

void UnpackLzexe(benchmark::State& state, LzexeVersion version) {
  const Bytes packed = packedKeenSized(version);
  for (auto _ : state) {
    auto unpacked = unpackLzexe(packed);
    if (!unpacked.ok()) state.SkipWithError(lzexeErrorText(unpacked.error()));
    benchmark::DoNotOptimize(unpacked);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(kImageBytes));
}

BENCHMARK_CAPTURE(UnpackLzexe, v090, LzexeVersion::V090)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(UnpackLzexe, v091, LzexeVersion::V091)->Unit(benchmark::kMicrosecond);

}  // namespace
