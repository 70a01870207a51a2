// Decoding speed of Huffman-coded AUDIOT chunks: decodeChunk next to an
// expander that walks one node per bit as the games' own does, and next to a
// plain copy of the same bytes; and the coding of a compressed save next to
// the decoding, on every chunk of a generated archive shaped
// like a Keen 4-6 game's (its songs hold most of the bytes), coded with a
// dictionary fitted to it. Each figure decodes all chunks, one call per
// chunk, as loading the archive does.
#include <benchmark/benchmark.h>

#include <array>
#include <vector>

#include "archive/audio_formats.h"
#include "fixtures_audiot.h"

namespace {

struct CodedChunk {
  Bytes payload;
  int32_t length = 0;
  Bytes decoded;
};

struct Fixture {
  std::vector<CodedChunk> chunks;
  Bytes dictionary;
  HuffmanTables tables;
  int64_t decodedBytes = 0;
  int64_t codedBytes = 0;
  Fixture() {
    const std::vector<Bytes> all = gameShapedChunks(4);
    Bytes sample;
    for (const Bytes& c : all) sample += c;
    const HuffmanCoder coder = buildHuffmanCoder(sample);
    dictionary = coder.dictionary;
    tables = loadHuffmanTables(dictionary);
    for (const Bytes& c : all) {
      if (c.empty()) continue;
      chunks.push_back({huffmanEncode(coder, c), static_cast<int32_t>(c.size()), c});
      decodedBytes += static_cast<int64_t>(c.size());
      codedBytes += static_cast<int64_t>(chunks.back().payload.size());
    }
  }
};

const Fixture& fixture() {
  static const Fixture f;
  return f;
}

// The games' expander: the dictionary is prepared once (the games turn its
// node numbers into node addresses there), then each bit takes the bit-0 or
// bit-1 child of the current node; a child below 256 is an output byte and
// the walk goes back to the head node, 254. It stops at the expanded length
// (or, as the games never need to, where the payload ends).
struct WalkNode {
  uint16_t bit0, bit1;
};

std::array<WalkNode, 256> walkNodes(const HuffmanTables& t) {
  std::array<WalkNode, 256> nodes{};
  // The games trust their dictionary; children outside it become byte 0
  // here, so that any dictionary stays inside the table.
  auto child = [](int v) { return static_cast<uint16_t>(v >= 0 && v <= 510 ? v : 0); };
  for (size_t n = 0; n < 255; ++n) nodes[n] = {child(t.left[n]), child(t.right[n])};
  return nodes;
}

Bytes walkExpand(const std::array<WalkNode, 256>& table, const Bytes& source, int32_t length) {
  Bytes out(static_cast<size_t>(std::max(length, 0)), '\0');
  if (out.empty() || source.empty()) return {};
  const WalkNode* head = &table[254];
  const WalkNode* node = head;
  const auto* src = reinterpret_cast<const uint8_t*>(source.data());
  const uint8_t* srcEnd = src + source.size();
  char* dest = out.data();
  char* const destEnd = dest + out.size();
  uint8_t byte = *src++;
  uint8_t bit = 1;
  for (;;) {
    const uint16_t code = (byte & bit) ? node->bit1 : node->bit0;
    if (code < 256) {
      *dest++ = static_cast<char>(code);
      node = head;
      if (dest == destEnd) break;
    } else {
      node = &table[code - 256];
    }
    bit = static_cast<uint8_t>(bit << 1);
    if (bit == 0) {
      if (src == srcEnd) break;
      byte = *src++;
      bit = 1;
    }
  }
  out.resize(static_cast<size_t>(dest - out.data()));
  return out;
}

void setDecodedBytes(benchmark::State& state, const Fixture& f) {
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * f.decodedBytes);
}

void DecodeChunk(benchmark::State& state) {
  const Fixture& f = fixture();
  for (const CodedChunk& c : f.chunks)
    if (decodeChunk(f.tables, c.payload, c.length) != c.decoded) state.SkipWithError("decodeChunk mismatch");
  for (auto _ : state)
    for (const CodedChunk& c : f.chunks) {
      Bytes out = decodeChunk(f.tables, c.payload, c.length);
      benchmark::DoNotOptimize(out.data());
    }
  setDecodedBytes(state, f);
  state.counters["coded_bytes"] = static_cast<double>(f.codedBytes);
  state.counters["chunks"] = static_cast<double>(f.chunks.size());
}

void BitWalk(benchmark::State& state) {
  const Fixture& f = fixture();
  const std::array<WalkNode, 256> table = walkNodes(f.tables);
  for (const CodedChunk& c : f.chunks)
    if (walkExpand(table, c.payload, c.length) != c.decoded) state.SkipWithError("bit walk mismatch");
  for (auto _ : state)
    for (const CodedChunk& c : f.chunks) {
      Bytes out = walkExpand(table, c.payload, c.length);
      benchmark::DoNotOptimize(out.data());
    }
  setDecodedBytes(state, f);
}

// The same output bytes copied, one new string per chunk as the decoders make.
void Copy(benchmark::State& state) {
  const Fixture& f = fixture();
  for (auto _ : state)
    for (const CodedChunk& c : f.chunks) {
      Bytes out = c.decoded;
      benchmark::DoNotOptimize(out.data());
      benchmark::ClobberMemory();
    }
  setDecodedBytes(state, f);
}

// Coding the same chunks again with the same dictionary, as a compressed
// save does for the chunks that changed (the codes found once per save).
void EncodeChunk(benchmark::State& state) {
  const Fixture& f = fixture();
  const HuffmanCodes codes = huffmanCodesOf(f.tables);
  for (const CodedChunk& c : f.chunks) {
    const Result<Bytes, uint8_t> e = encodeChunk(codes, c.decoded);
    if (!e || e.value() != c.payload) state.SkipWithError("encodeChunk mismatch");
  }
  for (auto _ : state)
    for (const CodedChunk& c : f.chunks) {
      Result<Bytes, uint8_t> out = encodeChunk(codes, c.decoded);
      benchmark::DoNotOptimize(out);
    }
  setDecodedBytes(state, f);
}

// Building the lookup once per dictionary, as loading an archive does.
void BuildLookup(benchmark::State& state) {
  const Fixture& f = fixture();
  for (auto _ : state) {
    HuffmanTables t = loadHuffmanTables(f.dictionary);
    benchmark::DoNotOptimize(t.lookup.get());
  }
}

}  // namespace

// scripts/bench prints the ratios of these by name.
BENCHMARK(DecodeChunk)->Unit(benchmark::kMicrosecond);
BENCHMARK(BitWalk)->Unit(benchmark::kMicrosecond);
BENCHMARK(EncodeChunk)->Unit(benchmark::kMicrosecond);
BENCHMARK(Copy)->Unit(benchmark::kMicrosecond);
BENCHMARK(BuildLookup)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
