// Decoding speed of Huffman-coded AUDIOT chunks: the table-driven decodeChunk
// next to a walk of one bit per step and a plain copy of the same bytes.
#include <benchmark/benchmark.h>

#include <cstring>
#include <random>

#include "archive/audio_formats.h"
#include "fixtures_audiot.h"

namespace {

constexpr size_t kDataBytes = 1 << 20;

// Audio data as the games hold it: mostly IMF register writes with delays,
// with PC and AdLib sound chunks among them, varied so the code is not trivial.
Bytes realisticData() {
  std::mt19937 rng(4);
  const std::vector<Bytes> chunks = keen4DemoChunks();
  Bytes data;
  while (data.size() < kDataBytes) {
    for (const Bytes& c : chunks) {
      for (unsigned char ch : c) {
        const unsigned r = rng() % 16;
        data.push_back(static_cast<char>(r == 0 ? ch ^ (rng() & 0x0F) : ch));
      }
    }
  }
  data.resize(kDataBytes);
  return data;
}

struct Fixture {
  Bytes data;
  Bytes coded;
  HuffmanTables tables;
  Fixture() : data(realisticData()) {
    const HuffmanCoder coder = buildHuffmanCoder(data);
    coded = huffmanEncode(coder, data);
    tables = loadHuffmanTables(coder.dictionary);
  }
};

const Fixture& fixture() {
  static const Fixture f;
  return f;
}

void DecodeChunkTable(benchmark::State& state) {
  const Fixture& f = fixture();
  if (decodeChunk(f.tables, f.coded, static_cast<int32_t>(f.data.size())) != f.data) state.SkipWithError("mismatch");
  for (auto _ : state) {
    Bytes out = decodeChunk(f.tables, f.coded, static_cast<int32_t>(f.data.size()));
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(f.data.size()));
  state.counters["coded_bytes"] = static_cast<double>(f.coded.size());
}

void DecodeChunkBitByBit(benchmark::State& state) {
  const Fixture& f = fixture();
  for (auto _ : state) {
    Bytes out = decodeBitByBit(f.tables, f.coded, static_cast<int32_t>(f.data.size()));
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(f.data.size()));
}

void CopyOnly(benchmark::State& state) {
  const Fixture& f = fixture();
  Bytes out(f.data.size(), '\0');
  for (auto _ : state) {
    std::memcpy(out.data(), f.data.data(), f.data.size());
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(f.data.size()));
}

// Building the lookup once per dictionary, as loading an archive does.
void LoadDictionary(benchmark::State& state) {
  const Bytes dictionary = buildHuffmanCoder(fixture().data).dictionary;
  for (auto _ : state) {
    HuffmanTables t = loadHuffmanTables(dictionary);
    benchmark::DoNotOptimize(t.lookup.get());
  }
}

}  // namespace

BENCHMARK(DecodeChunkTable)->Unit(benchmark::kMillisecond);
BENCHMARK(DecodeChunkBitByBit)->Unit(benchmark::kMillisecond);
BENCHMARK(CopyOnly)->Unit(benchmark::kMicrosecond);
BENCHMARK(LoadDictionary)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
