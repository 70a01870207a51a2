// The AUDIODCT Huffman dictionary and the chunk decoder.
//
// A coded chunk is read bit by bit, bit 0 of each byte first, walking from
// the root (node 254) to a leaf for every output byte, and back to the root.
// Walking one bit per step is slow, so the decoder looks up what the next
// kLookupBits bits decode to from the root: up to three whole codes (the
// common case, one step for several output bytes), an inner node after all
// of the bits (a long code, finished bit by bit), or a child outside the
// tables. Each lookup waits on the one before, so long chunks are decoded in
// parts at once (decodeInParts).
#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

#include "archive/audio_formats.h"

namespace {

constexpr int kNodes = 255;
constexpr int kRoot = 254;
constexpr int kDictionaryBytes = 1020;
constexpr int kLookupBits = 13;
constexpr uint32_t kLookupSize = 1u << kLookupBits;
constexpr uint32_t kLookupMask = kLookupSize - 1;
constexpr uint32_t kMaxCodesPerStep = 3;

// A lookup entry: bits 0-5 the count of bits the codes take (0 for the two
// entries without a whole code, so that a shift by it changes nothing), bits
// 6-7 the count of codes, bits 8-31 their bytes, the first lowest. Without a
// code, bits 8-15 hold the node reached after kLookupBits bits, or
// kBrokenNode when a child outside 0 to 510 comes first.
constexpr uint32_t kBrokenNode = 0xFF;
constexpr uint32_t kBrokenEntry = kBrokenNode << 8;

constexpr unsigned bitsOf(uint32_t e) { return e & 63; }
constexpr unsigned codesOf(uint32_t e) { return (e >> 6) & 3; }

bool validChild(int v) { return v >= 0 && v <= 510; }

}  // namespace

struct HuffmanLookup {
  std::array<uint32_t, kLookupSize> fromRoot;  // indexed by the next kLookupBits bits, first bit lowest
};

namespace {

// A path from the root to a leaf.
struct LeafPath {
  uint32_t path;  // its bits, the first lowest
  uint32_t bits;
  uint32_t value;  // the leaf's byte
};
using LeafPaths = std::array<std::vector<LeafPath>, kLookupBits + 1>;  // by their count of bits

// Writes entry e for the patterns whose low `bits` bits are `path`.
void fillEntries(HuffmanLookup& lookup, uint32_t path, uint32_t bits, uint32_t e) {
  for (uint32_t q = path; q < kLookupSize; q += 1u << bits) lookup.fromRoot[q] = e;
}

// Follows every path of at most kLookupBits bits on from `node`: lists those
// that end at a leaf and writes the entries of those that meet a child
// outside 0 to 510 or are still at an inner node after kLookupBits bits.
// Depth never passes kLookupBits, so a dictionary with loops ends here too.
void followPaths(const HuffmanTables& t, int node, uint32_t depth, uint32_t path, HuffmanLookup& lookup,
                 LeafPaths& leaves) {
  for (uint32_t bit = 0; bit < 2; ++bit) {
    const int v = bit ? t.right[static_cast<size_t>(node)] : t.left[static_cast<size_t>(node)];
    const uint32_t p = path | bit << depth;
    const uint32_t d = depth + 1;
    if (!validChild(v))
      fillEntries(lookup, p, d, kBrokenEntry);
    else if (v < 256)
      leaves[d].push_back({p, d, static_cast<uint32_t>(v)});
    else if (d < kLookupBits)
      followPaths(t, v - 256, d, p, lookup, leaves);
    else
      lookup.fromRoot[p] = static_cast<uint32_t>(v - 256) << 8;
  }
}

uint32_t entryOf(uint32_t bytes, uint32_t codes, uint32_t bits) { return bytes << 8 | codes << 6 | bits; }

std::shared_ptr<const HuffmanLookup> buildLookup(const HuffmanTables& t) {
  auto lookup = std::make_shared<HuffmanLookup>();
  LeafPaths leaves;
  followPaths(t, kRoot, 0, 0, *lookup, leaves);
  // Every pattern starts with one code; those with room for a second and a
  // third whole code after it (each from the root again) take them too. The
  // longer entries are written over the shorter ones of the same start.
  static_assert(kMaxCodesPerStep == 3);
  for (const std::vector<LeafPath>& firsts : leaves)
    for (const LeafPath& a : firsts) {
      fillEntries(*lookup, a.path, a.bits, entryOf(a.value, 1, a.bits));
      for (uint32_t bitsB = 1; a.bits + bitsB <= kLookupBits; ++bitsB)
        for (const LeafPath& b : leaves[bitsB]) {
          const uint32_t pathAB = a.path | b.path << a.bits, bitsAB = a.bits + b.bits;
          fillEntries(*lookup, pathAB, bitsAB, entryOf(a.value | b.value << 8, 2, bitsAB));
          for (uint32_t bitsC = 1; bitsAB + bitsC <= kLookupBits; ++bitsC)
            for (const LeafPath& c : leaves[bitsC])
              fillEntries(*lookup, pathAB | c.path << bitsAB, bitsAB + bitsC,
                          entryOf(a.value | b.value << 8 | c.value << 16, 3, bitsAB + bitsC));
        }
    }
  return lookup;
}

uint64_t load64(const uint8_t* p) {
  uint64_t w;
  std::memcpy(&w, p, sizeof w);
  if constexpr (std::endian::native == std::endian::big) w = __builtin_bswap64(w);
  return w;
}

// Writes the codes' bytes of entry e at dst; four bytes are written, and
// those past the codes are overwritten later or cut off.
void putCodes(char* dst, uint32_t e) {
  const uint32_t bytes = e >> 8;
  if constexpr (std::endian::native == std::endian::little) {
    std::memcpy(dst, &bytes, sizeof bytes);
  } else {
    for (int k = 0; k < 4; ++k) dst[k] = static_cast<char>((bytes >> (8 * k)) & 0xFF);
  }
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

namespace {

// The coded bits of one chunk and the dictionary they are read with.
struct CodedBits {
  const uint8_t* bytes;
  size_t size;
  uint64_t bits;
  const uint32_t* fromRoot;
  const HuffmanTables* tables;
};

// Where a decode stands: `pos` bits read, `len` of `room` bytes written into
// `out` (which has kSlack more bytes), and whether it can go no further (the
// chunk ends there, or the room is full).
struct Cursor {
  uint64_t pos = 0;
  size_t len = 0;
  char* out = nullptr;
  size_t room = 0;
  bool stopped = false;
};

// Room past `room` for the four-byte writes of putCodes.
constexpr size_t kSlack = 4;

// Three lookups per round, each of at most kLookupBits bits and
// kMaxCodesPerStep bytes. The next 64-bit load is made after the second one
// and arrives while the third looks up, so the bits in hand never fall below
// 57 less one lookup's.
constexpr size_t kBytesPerRound = 3 * kMaxCodesPerStep;
static_assert(3 * kLookupBits <= 57 - kLookupBits);

// One careful step: an entry of the lookup, or one code walked bit by bit
// (a code longer than the lookup, or the last bits of the payload). When the
// room cannot take all of an entry's codes, `cut` writes those that fit (the
// chunk ends there); without it the cursor stops where it was.
void decodeStep(const CodedBits& c, Cursor& k, bool cut) {
  if (k.len >= k.room) {
    k.stopped = true;
    return;
  }
  int node = kRoot;
  uint64_t pos = k.pos;
  if (pos + kLookupBits <= c.bits) {
    // The lookup's bits lie in the next three bytes.
    static_assert(7 + kLookupBits <= 24);
    uint64_t w = 0;
    const size_t at = static_cast<size_t>(pos >> 3);
    for (size_t i = 0; i < 3 && at + i < c.size; ++i) w |= uint64_t{c.bytes[at + i]} << (8 * i);
    const uint32_t e = c.fromRoot[(w >> (pos & 7)) & kLookupMask];
    if (codesOf(e) > 0) {
      const size_t fit = k.room - k.len;
      if (codesOf(e) > fit && !cut) {
        k.stopped = true;
        return;
      }
      const size_t take = std::min<size_t>(codesOf(e), fit);
      for (size_t i = 0; i < take; ++i) k.out[k.len++] = static_cast<char>((e >> (8 * (i + 1))) & 0xFF);
      k.pos = pos + bitsOf(e);
      return;
    }
    if (e == kBrokenEntry) {
      k.stopped = true;
      return;
    }
    node = static_cast<int>((e >> 8) & 0xFF);
    pos += kLookupBits;
  }
  while (pos < c.bits) {
    const int bit = (c.bytes[pos >> 3] >> (pos & 7)) & 1;
    ++pos;
    const int v = bit ? c.tables->right[static_cast<size_t>(node)] : c.tables->left[static_cast<size_t>(node)];
    if (!validChild(v)) break;
    if (v < 256) {
      k.out[k.len++] = static_cast<char>(v);
      k.pos = pos;
      return;
    }
    node = v - 256;
  }
  k.stopped = true;
}

// What a round works on: the bits from `pos` on in hand, and where the next
// byte goes.
struct RoundState {
  uint64_t pos;
  uint64_t w;
  char* dst;
};

// The last places a round may start at: its loads stay inside the payload,
// its writes inside the room, and it starts before `until`.
struct RoundLimits {
  uint64_t pos;  // a round starts only before this bit
  const char* dst;
};

RoundLimits roundLimits(const CodedBits& c, const Cursor& k, uint64_t until) {
  // The third lookup's load starts at most 2 kLookupBits past pos and reads
  // eight bytes.
  const uint64_t loadsEnd = c.size >= 8 ? (c.size - 7) * 8 : 0;
  const uint64_t end = loadsEnd > 2 * kLookupBits ? loadsEnd - 2 * kLookupBits : 0;
  const char* dst = k.room >= kBytesPerRound ? k.out + (k.room - kBytesPerRound) : nullptr;
  return {std::min(until, end), dst};
}

bool roundFits(const RoundState& r, const RoundLimits& l) { return r.pos < l.pos && l.dst && r.dst <= l.dst; }

uint64_t bitsAt(const uint8_t* bytes, uint64_t pos) { return load64(bytes + (pos >> 3)) >> (pos & 7); }

// One round. Returns false when it met an entry without a code (the state
// then stands at it). Inlined, so that the state stays in registers.
[[gnu::always_inline]] inline bool decodeRound(const uint32_t* fromRoot, const uint8_t* bytes, RoundState& r) {
  const uint32_t e1 = fromRoot[r.w & kLookupMask];
  putCodes(r.dst, e1);
  r.dst += codesOf(e1);
  r.w >>= bitsOf(e1);
  const uint32_t e2 = fromRoot[r.w & kLookupMask];
  putCodes(r.dst, e2);
  r.dst += codesOf(e2);
  r.w >>= bitsOf(e2);
  const uint64_t at = r.pos + bitsOf(e1) + bitsOf(e2);
  const uint64_t ahead = load64(bytes + (at >> 3));
  const uint32_t e3 = fromRoot[r.w & kLookupMask];
  putCodes(r.dst, e3);
  r.dst += codesOf(e3);
  r.w = ahead >> ((at & 7) + bitsOf(e3));
  r.pos = at + bitsOf(e3);
  // An entry without a code uses no bits, so the lookups after it met it
  // again: the last one tells.
  return codesOf(e3) != 0;
}

// Rounds of several decodes at once (their lookups do not wait on each
// other) until one of them cannot go on; an entry without a code is taken by
// a careful step of that decode alone. The rounds keep their state in
// locals: writes through char pointers could alias anything in memory, which
// would then be read again after each write.
template <size_t N>
void decodeRounds(const CodedBits& c, std::array<Cursor*, N> cursors, const std::array<uint64_t, N>& until) {
  std::array<RoundLimits, N> limits;
  std::array<RoundState, N> r;
  for (size_t i = 0; i < N; ++i) {
    const Cursor& k = *cursors[i];
    limits[i] = roundLimits(c, k, until[i]);
    r[i] = {k.pos, 0, k.out + k.len};
    if (!roundFits(r[i], limits[i])) return;
    r[i].w = bitsAt(c.bytes, k.pos);
  }
  const uint32_t* fromRoot = c.fromRoot;
  const uint8_t* bytes = c.bytes;
  for (bool more = true; more;) {
    for (size_t i = 0; i < N; ++i)
      if (!decodeRound(fromRoot, bytes, r[i])) [[unlikely]] {
        // The room takes a whole entry here, so the step never cuts one.
        Cursor& k = *cursors[i];
        k.pos = r[i].pos;
        k.len = static_cast<size_t>(r[i].dst - k.out);
        decodeStep(c, k, false);
        r[i] = {k.pos, 0, k.out + k.len};
        if (k.stopped || !roundFits(r[i], limits[i])) {
          more = false;
          continue;
        }
        r[i].w = bitsAt(bytes, k.pos);
      }
    for (size_t i = 0; i < N; ++i) more &= roundFits(r[i], limits[i]);
  }
  for (size_t i = 0; i < N; ++i) {
    cursors[i]->pos = r[i].pos;
    cursors[i]->len = static_cast<size_t>(r[i].dst - cursors[i]->out);
  }
}

// Decodes until the cursor stops or reaches `until`.
void decodeUntil(const CodedBits& c, Cursor& k, uint64_t until, bool cut) {
  while (!k.stopped && k.pos < until) {
    decodeRounds<1>(c, {&k}, {until});
    if (k.pos < until) decodeStep(c, k, cut);
  }
}

// Payloads this long are decoded in kParts parts at once.
constexpr size_t kParts = 3;
constexpr size_t kSplitBytes = 2048;
// The entry starts noted at the start of each later part.
constexpr size_t kMeetingMarks = 32;

struct Mark {
  uint64_t pos;
  size_t len;
};

// A part of the payload decoded on its own, from its first byte.
struct Part {
  Cursor cursor;
  uint64_t end = 0;  // where the next part starts
  std::array<Mark, kMeetingMarks> marks;
  size_t markCount = 0;
};

// A Huffman code falls back into step by itself: a decode started blind at
// some bit soon has an entry start in common with the true decode, and from
// there on the two read the same entries. So while the first part is decoded
// from the start, each later part is decoded from its first byte, noting its
// first entry starts. When the true decode reaches one of them, that part's
// bytes from there on are the true ones and the decode goes on from where the
// part stopped (it stops again there when the chunk ends there); when it
// reaches none, the part's work is dropped.
void decodeInParts(const CodedBits& c, Cursor& a) {
  std::array<Part, kParts> parts;
  std::array<uint64_t, kParts + 1> start;
  for (size_t i = 0; i <= kParts; ++i) start[i] = static_cast<uint64_t>(c.size * i / kParts) * 8;
  size_t rooms = 0;
  // A part's room is as many bytes as its bits (or the chunk's room); past
  // that it stops and the true decode goes on from there.
  auto roomOf = [&](size_t i) { return static_cast<size_t>(std::min<uint64_t>(a.room, start[i + 1] - start[i])); };
  for (size_t i = 1; i < kParts; ++i) rooms += roomOf(i) + kSlack;
  // Left uninitialised: only the bytes the parts write are read.
  const auto buffer = std::make_unique_for_overwrite<char[]>(rooms);
  char* unused = buffer.get();
  for (size_t i = 0; i < kParts; ++i) {
    Part& p = parts[i];
    p.end = start[i + 1];
    if (i == 0) continue;
    p.cursor.pos = start[i];
    p.cursor.out = unused;
    p.cursor.room = roomOf(i);
    unused += p.cursor.room + kSlack;
    while (!p.cursor.stopped && p.markCount < kMeetingMarks) {
      p.marks[p.markCount++] = {p.cursor.pos, p.cursor.len};
      decodeStep(c, p.cursor, false);
    }
  }
  parts[0].cursor = a;

  // All parts together until one of them stops or reaches its end.
  std::array<Cursor*, kParts> cursors;
  std::array<uint64_t, kParts> ends;
  for (size_t i = 0; i < kParts; ++i) {
    cursors[i] = &parts[i].cursor;
    ends[i] = parts[i].end;
  }
  auto running = [&](const Part& p) { return !p.cursor.stopped && p.cursor.pos < p.end; };
  while (std::all_of(parts.begin(), parts.end(), running)) {
    decodeRounds<kParts>(c, cursors, ends);
    // One of them needs a careful step; a careful step is right for any.
    for (size_t i = 0; i < kParts; ++i)
      if (running(parts[i])) decodeStep(c, parts[i].cursor, i == 0);
  }
  for (size_t i = 1; i < kParts; ++i) decodeUntil(c, parts[i].cursor, parts[i].end, false);

  // The true decode meets each part in turn.
  a = parts[0].cursor;
  for (size_t i = 1; i < kParts && !a.stopped; ++i) {
    decodeUntil(c, a, start[i], true);
    const Part& p = parts[i];
    for (size_t m = 0; !a.stopped;) {
      while (m < p.markCount && p.marks[m].pos < a.pos) ++m;
      if (m == p.markCount) break;
      if (p.marks[m].pos == a.pos) {
        const size_t take = std::min(p.cursor.len - p.marks[m].len, a.room - a.len);
        std::memcpy(a.out + a.len, p.cursor.out + p.marks[m].len, take);
        a.len += take;
        a.pos = p.cursor.pos;
        break;
      }
      decodeStep(c, a, true);
    }
  }
}

}  // namespace

Bytes decodeChunk(const HuffmanTables& tables, const Bytes& payload, int32_t expectedLength) {
  std::shared_ptr<const HuffmanLookup> built;
  const HuffmanLookup* lookup = tables.lookup.get();
  if (!lookup) {
    built = buildLookup(tables);
    lookup = built.get();
  }
  const CodedBits c{reinterpret_cast<const uint8_t*>(payload.data()), payload.size(),
                    static_cast<uint64_t>(payload.size()) * 8, lookup->fromRoot.data(), &tables};
  // Every output byte takes at least one bit, so the payload bounds the
  // output even when the stored length is absurd.
  const uint64_t want = expectedLength <= 0 ? 1 : static_cast<uint64_t>(expectedLength);
  const size_t cap = static_cast<size_t>(std::min<uint64_t>(want, c.bits));
  Bytes out(cap + kSlack, '\0');
  Cursor k;
  k.out = out.data();
  k.room = cap;
  if (c.size >= kSplitBytes && cap >= kSplitBytes) decodeInParts(c, k);
  decodeUntil(c, k, c.bits + 1, true);
  out.resize(k.len);
  return out;
}

// ---- Coding ----

namespace {

// The longest code one step of the encoder takes whole.
constexpr uint32_t kPackedBits = 56;

}  // namespace
//
// Each byte value's code is the path from the root to its leaf. The paths are
// found by one walk over the nodes that expands each node once, so a
// dictionary with loops or shared nodes still gives finite paths (at most one
// bit per node), each of which the decoder follows back to its byte.

HuffmanCodes huffmanCodesOf(const HuffmanTables& t) {
  HuffmanCodes codes;
  struct Pending {
    int node;
    HuffmanCode path;
  };
  std::array<bool, kNodes> expanded{};
  std::vector<Pending> stack{{kRoot, {}}};
  expanded[kRoot] = true;
  while (!stack.empty()) {
    const Pending p = stack.back();
    stack.pop_back();
    // Bit 1 is pushed first, so that bit 0's side is walked first.
    for (uint32_t bit = 2; bit-- > 0;) {
      const int v = bit ? t.right[static_cast<size_t>(p.node)] : t.left[static_cast<size_t>(p.node)];
      if (!validChild(v)) continue;
      HuffmanCode c = p.path;
      c.words[c.bits / 64] |= uint64_t{bit} << (c.bits % 64);
      ++c.bits;
      if (v < 256) {
        if (codes.code[static_cast<size_t>(v)].bits == 0) {
          codes.code[static_cast<size_t>(v)] = c;
          if (c.bits <= kPackedBits) codes.packed[static_cast<size_t>(v)] = c.words[0] << 8 | c.bits;
        }
      } else if (!expanded[static_cast<size_t>(v - 256)]) {
        expanded[static_cast<size_t>(v - 256)] = true;
        stack.push_back({v - 256, c});
      }
    }
  }
  return codes;
}

std::optional<uint8_t> firstUncodedByte(const HuffmanCodes& codes, const Bytes& chunk) {
  std::array<bool, 256> seen{};
  for (const char ch : chunk) seen[static_cast<uint8_t>(ch)] = true;
  for (size_t v = 0; v < 256; ++v)
    if (seen[v] && codes.code[v].bits == 0) return static_cast<uint8_t>(v);
  return std::nullopt;
}

namespace {

// Writes the eight bytes of w at dst, the lowest first.
void store64(char* dst, uint64_t w) {
  if constexpr (std::endian::native == std::endian::big) w = __builtin_bswap64(w);
  std::memcpy(dst, &w, sizeof w);
}

}  // namespace

Result<Bytes, uint8_t> encodeChunk(const HuffmanCodes& codes, const Bytes& chunk) {
  const auto* in = reinterpret_cast<const uint8_t*>(chunk.data());
  const size_t n = chunk.size();
  uint64_t bits = 0;
  for (size_t i = 0; i < n; ++i) {
    const uint32_t b = codes.code[in[i]].bits;
    if (b == 0) return failure(in[i]);
    bits += b;
  }
  // The codes gather in a 64-bit word; before one would not fit, the word's
  // eight bytes are stored, the pointer moves on by its whole bytes and the
  // part byte stays in hand (fewer than 8 bits, so a code of up to 56 bits
  // fits after it). Bits past the last code stay 0.
  const size_t size = static_cast<size_t>((bits + 7) / 8);
  Bytes out(size + 8, '\0');
  char* dst = out.data();
  uint64_t acc = 0;
  uint32_t filled = 0;
  auto put = [&](uint64_t code, uint32_t length) {
    if (filled + length > 63) {
      store64(dst, acc);
      dst += filled >> 3;
      acc >>= filled & ~7u;
      filled &= 7;
    }
    acc |= code << filled;
    filled += length;
  };
  for (size_t i = 0; i < n; ++i) {
    const uint64_t e = codes.packed[in[i]];
    if (e != 0) [[likely]] {
      put(e >> 8, static_cast<uint32_t>(e & 0xFF));
      continue;
    }
    // A code too long for one step (a deep tree), 56 bits at a time.
    const HuffmanCode& c = codes.code[in[i]];
    for (uint32_t done = 0; done < c.bits;) {
      const uint32_t take = std::min<uint32_t>(kPackedBits, c.bits - done);
      const uint32_t at = done % 64;
      uint64_t part = c.words[done / 64] >> at;
      if (at + take > 64) part |= c.words[done / 64 + 1] << (64 - at);
      put(part & ((uint64_t{1} << take) - 1), take);
      done += take;
    }
  }
  store64(dst, acc);
  out.resize(size);
  return out;
}
