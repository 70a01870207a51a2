// The AUDIODCT Huffman dictionary and the chunk decoder.
//
// A coded chunk is read bit by bit, bit 0 of each byte first, walking from
// the root (node 254) to a leaf for every output byte, and back to the root.
// Walking one bit per step is slow, so the decoder looks up where the next
// kLookupBits bits lead from the root: to a leaf after some of them (the
// common case, one step per output byte), to an inner node after all of
// them (a long code, finished bit by bit), or to a child outside the tables.
#include <algorithm>
#include <vector>

#include "archive/audio_formats.h"

namespace {

constexpr int kNodes = 255;
constexpr int kRoot = 254;
constexpr int kDictionaryBytes = 1020;
constexpr int kLookupBits = 12;
constexpr uint32_t kLookupMask = (1u << kLookupBits) - 1;

enum class StepKind : uint8_t { Leaf, Inner, Broken };

struct RootStep {
  uint16_t value;  // the leaf's byte, or the node reached
  uint8_t bits;    // bits used up to the leaf (kLookupBits for an inner node)
  StepKind kind;
};

bool validChild(int v) { return v >= 0 && v <= 510; }

}  // namespace

struct HuffmanLookup {
  std::vector<RootStep> fromRoot;  // indexed by the next kLookupBits bits, first bit lowest
};

namespace {

std::shared_ptr<const HuffmanLookup> buildLookup(const HuffmanTables& t) {
  auto lookup = std::make_shared<HuffmanLookup>();
  lookup->fromRoot.resize(size_t{1} << kLookupBits);
  for (uint32_t pattern = 0; pattern <= kLookupMask; ++pattern) {
    RootStep s{kRoot, kLookupBits, StepKind::Inner};
    int node = kRoot;
    for (int bit = 0; bit < kLookupBits; ++bit) {
      const int v = (pattern >> bit) & 1 ? t.right[static_cast<size_t>(node)] : t.left[static_cast<size_t>(node)];
      if (!validChild(v)) {
        s = {0, static_cast<uint8_t>(bit), StepKind::Broken};
        break;
      }
      if (v < 256) {
        s = {static_cast<uint16_t>(v), static_cast<uint8_t>(bit + 1), StepKind::Leaf};
        break;
      }
      node = v - 256;
      s.value = static_cast<uint16_t>(node);
    }
    lookup->fromRoot[pattern] = s;
  }
  return lookup;
}

}  // namespace

void prepareHuffmanLookup(HuffmanTables& tables) { tables.lookup = buildLookup(tables); }

HuffmanTables loadHuffmanTables(const Bytes& dictionary) {
  HuffmanTables t;
  // Node n is two signed 16-bit children at 4n; entry 255 stays 0.
  for (int n = 0; n < kNodes; ++n) {
    t.left[static_cast<size_t>(n)] = readS16(dictionary, 4 * n);
    t.right[static_cast<size_t>(n)] = readS16(dictionary, 4 * n + 2);
  }
  prepareHuffmanLookup(t);
  return t;
}

Bytes passThroughDictionary() {
  Bytes d;
  d.reserve(kDictionaryBytes);
  // Leaves: node n holds the byte values whose first seven coded bits lead
  // to it, so word v is v with its bits reversed.
  for (int v = 0; v < 256; ++v) {
    int r = 0;
    for (int bit = 0; bit < 8; ++bit)
      if (v & (1 << bit)) r |= 0x80 >> bit;
    appendU16(d, static_cast<uint32_t>(r));
  }
  // Inner nodes: node 128 + k points to nodes 2k and 2k + 1.
  for (int v = 0; v <= 253; ++v) appendU16(d, static_cast<uint32_t>(256 + v));
  return d;
}

bool isPassThroughDictionary(const Bytes& dictionary) {
  return dictionary.size() >= 8 && dictionary.compare(0, 8, Bytes("\x00\x00\x80\x00\x40\x00\xC0\x00", 8)) == 0;
}

Bytes decodeChunk(const HuffmanTables& tables, const Bytes& payload, int32_t expectedLength) {
  std::shared_ptr<const HuffmanLookup> owned = tables.lookup;
  if (!owned) owned = buildLookup(tables);
  const RootStep* fromRoot = owned->fromRoot.data();

  const auto* in = reinterpret_cast<const uint8_t*>(payload.data());
  const size_t n = payload.size();
  // Every output byte takes at least one bit, so the payload bounds the
  // output even when the stored length is absurd.
  const uint64_t want = expectedLength <= 0 ? 1 : static_cast<uint64_t>(expectedLength);
  const size_t cap = static_cast<size_t>(std::min<uint64_t>(want, static_cast<uint64_t>(n) * 8));
  Bytes out(cap, '\0');
  char* dst = out.data();
  size_t len = 0;

  // The next bits of the payload, the first one lowest; `avail` of them are
  // counted. Bits above those are the true following bits or zero, so a
  // later refill may OR the same bytes in again.
  uint64_t buf = 0;
  unsigned avail = 0;
  size_t next = 0;
  auto refill = [&] {
    if (next + 8 <= n) {
      uint64_t w = 0;
      for (int k = 7; k >= 0; --k) w = w << 8 | in[next + static_cast<size_t>(k)];
      buf |= w << avail;
      next += (63 - avail) >> 3;
      avail |= 56;
    } else {
      while (avail <= 56 && next < n) {
        buf |= static_cast<uint64_t>(in[next++]) << avail;
        avail += 8;
      }
    }
  };

  while (len < cap) {
    if (avail < kLookupBits) refill();
    int node = kRoot;
    if (avail >= kLookupBits) {
      const RootStep s = fromRoot[buf & kLookupMask];
      if (s.kind == StepKind::Leaf) {
        dst[len++] = static_cast<char>(s.value);
        buf >>= s.bits;
        avail -= s.bits;
        continue;
      }
      if (s.kind == StepKind::Broken) break;
      node = s.value;
      buf >>= kLookupBits;
      avail -= kLookupBits;
    }
    // A code longer than the lookup, or the last few bits of the payload.
    bool leaf = false;
    for (;;) {
      if (avail == 0) {
        refill();
        if (avail == 0) break;
      }
      const int bit = static_cast<int>(buf & 1);
      buf >>= 1;
      --avail;
      const int v = bit ? tables.right[static_cast<size_t>(node)] : tables.left[static_cast<size_t>(node)];
      if (!validChild(v)) break;
      if (v < 256) {
        dst[len++] = static_cast<char>(v);
        leaf = true;
        break;
      }
      node = v - 256;
    }
    if (!leaf) break;
  }
  out.resize(len);
  return out;
}
