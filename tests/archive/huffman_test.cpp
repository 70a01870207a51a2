#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "archive/audio_formats.h"
#include "fixtures_audiot.h"
#include "support/program_run.h"

namespace {

Bytes randomBytes(std::mt19937& rng, size_t n) {
  Bytes b(n, '\0');
  for (auto& c : b) c = static_cast<char>(rng() & 0xFF);
  return b;
}

enum class DictionarySort { Fitted, ArbitraryWords, FittedWithBrokenChildren, Skewed, FittedWithLoops };
constexpr DictionarySort kSorts[] = {DictionarySort::Fitted, DictionarySort::ArbitraryWords,
                                     DictionarySort::FittedWithBrokenChildren, DictionarySort::Skewed,
                                     DictionarySort::FittedWithLoops};

// A dictionary and the code it was made from (before it was damaged; no
// codes for arbitrary words).
struct TestDictionary {
  Bytes words;
  HuffmanCoder coder;
};

void putWord(Bytes& d, size_t word, uint32_t v) {
  d[2 * word] = static_cast<char>(v & 0xFF);
  d[2 * word + 1] = static_cast<char>((v >> 8) & 0xFF);
}

// Proper trees from our coder (balanced, or skewed so that many codes are
// longer than any lookup), arbitrary words (loops, unreachable leaves,
// children outside 0 to 510), and proper trees with a few children broken, or
// with a few children of the nodes near the root (the last ones made) pointed
// at any node, which makes loops.
TestDictionary randomDictionary(std::mt19937& rng, DictionarySort sort) {
  TestDictionary t;
  if (sort == DictionarySort::ArbitraryWords) {
    for (int w = 0; w < 510; ++w) appendU16(t.words, static_cast<uint32_t>(static_cast<int>(rng() % 530) - 10));
    return t;
  }
  std::array<uint64_t, 256> counts{};
  for (auto& c : counts)
    c = sort == DictionarySort::Skewed ? uint64_t{1} << (rng() % 40) : rng() % (rng() % 2 ? 3 : 100000);
  t.coder = buildHuffmanCoder(counts);
  t.words = t.coder.dictionary;
  if (sort == DictionarySort::FittedWithBrokenChildren)
    for (int k = 0; k < 3; ++k) {
      const uint32_t bad = rng() % 2 ? 511 + rng() % 100 : static_cast<uint32_t>(-1 - static_cast<int>(rng() % 50));
      putWord(t.words, rng() % 510, bad);
    }
  if (sort == DictionarySort::FittedWithLoops)
    for (int k = 0; k < 3; ++k) putWord(t.words, 255 + rng() % 255, 256 + rng() % 255);
  return t;
}

// Random bytes coded with the dictionary's code, so that its codes are whole
// up to the last byte (or where the dictionary was damaged).
Bytes randomCodedPayload(std::mt19937& rng, const TestDictionary& t, size_t symbols) {
  Bytes data = randomBytes(rng, symbols);
  if (rng() % 2)  // mostly a few values, as real chunks have
    for (auto& ch : data) ch = static_cast<char>(static_cast<unsigned char>(ch) % 7);
  return huffmanEncode(t.coder, data);
}

TEST(DecodeChunk, AgreesWithTheBitByBitRuleOnRandomInput) {
  std::mt19937 rng(20240611);
  for (int round = 0; round < 500; ++round) {
    const DictionarySort sort = kSorts[round % 5];
    const TestDictionary d = randomDictionary(rng, sort);
    const HuffmanTables t = loadHuffmanTables(d.words);
    for (int k = 0; k < 12; ++k) {
      const bool coded = k >= 8 && sort != DictionarySort::ArbitraryWords;
      const Bytes payload = coded ? randomCodedPayload(rng, d, rng() % 300) : randomBytes(rng, rng() % 300);
      const int32_t choices[] = {-7, 0, 1, 2, static_cast<int32_t>(rng() % 64),
                                 static_cast<int32_t>(rng() % 3000), 0x7FFFFFFF, static_cast<int32_t>(payload.size() * 8)};
      const int32_t expected = choices[k % 8];
      ASSERT_EQ(decodeChunk(t, payload, expected), decodeBitByBit(t, payload, expected))
          << "round " << round << " expected " << expected << " payload " << payload.size() << (coded ? " coded" : "");
    }
  }
}

// Long payloads are decoded in parts at once, each later part from its first
// byte: the result must still be the one of a single walk from the start,
// wherever the chunk ends (a broken child, the bits running out, the
// expected length in the first or a later part).
TEST(DecodeChunk, LongPayloadsAgreeWithTheBitByBitRule) {
  std::mt19937 rng(77);
  for (int round = 0; round < 60; ++round) {
    const DictionarySort sort = kSorts[round % 5];
    const TestDictionary d = randomDictionary(rng, sort);
    const HuffmanTables t = loadHuffmanTables(d.words);
    for (int k = 0; k < 3; ++k) {
      const size_t size = 2000 + rng() % 6000;
      const bool coded = k > 0 && sort != DictionarySort::ArbitraryWords;
      const Bytes payload = coded ? randomCodedPayload(rng, d, size * 2) : randomBytes(rng, size);
      // The walk stopped at an expected length gives the start of the whole walk.
      const Bytes walk = decodeBitByBit(t, payload, 0x7FFFFFFF);
      const int32_t whole = static_cast<int32_t>(walk.size());
      const int32_t choices[] = {whole, whole - 1, whole / 3, whole / 2 + 1, static_cast<int32_t>(rng() % (whole + 1)),
                                 0x7FFFFFFF, 0, 4000};
      for (int32_t expected : choices)
        ASSERT_EQ(decodeChunk(t, payload, expected), walk.substr(0, static_cast<size_t>(std::max(expected, 1))))
            << "round " << round << " expected " << expected << " of " << whole << " payload " << payload.size()
            << (coded ? " coded" : "");
    }
  }
}

// A code of eight 3-bit words, three to a lookup: a decode started blind at
// a byte has entry starts in common with the true one only when its bit offset
// is a multiple of nine, so depending on the payload's length a later part
// meets the true decode or never does and its work must be dropped.
TEST(DecodeChunk, PartsThatNeverFallIntoStepAreDropped) {
  HuffmanTables t;
  // Bits b0 b1 b2 lead to 'a' + 4 b0 + 2 b1 + b2.
  t.left[254] = 256 + 253;
  t.right[254] = 256 + 252;
  t.left[253] = 256 + 251;
  t.right[253] = 256 + 250;
  t.left[252] = 256 + 249;
  t.right[252] = 256 + 248;
  for (int n = 248; n <= 251; ++n) {
    t.left[static_cast<size_t>(n)] = static_cast<int16_t>('a' + 2 * (251 - n));
    t.right[static_cast<size_t>(n)] = static_cast<int16_t>('a' + 2 * (251 - n) + 1);
  }
  prepareHuffmanLookup(t);
  std::mt19937 rng(3);
  for (size_t size : {2048, 4000, 4014, 4500, 4501, 6003, 6021, 9000, 9001, 13500}) {
    const Bytes payload = randomBytes(rng, size);
    Bytes expected;  // the last 1 or 2 bits make no code
    auto bit = [&payload](size_t i) { return (static_cast<unsigned char>(payload[i / 8]) >> (i % 8)) & 1; };
    for (size_t i = 0; i + 3 <= size * 8; i += 3)
      expected.push_back(static_cast<char>('a' + 4 * bit(i) + 2 * bit(i + 1) + bit(i + 2)));
    EXPECT_EQ(decodeChunk(t, payload, 0x7FFFFFFF), expected) << size;
    const int32_t shorter = static_cast<int32_t>(expected.size() - 5);
    EXPECT_EQ(decodeChunk(t, payload, shorter), expected.substr(0, expected.size() - 5)) << size;
  }
}

// Dictionaries a decode could go round in forever: every child the root (no
// leaf at all), and a chain of 20 nodes whose bit 1 goes back to the root,
// with the only leaf after twenty 0 bits. The decode ends with the payload.
TEST(DecodeChunk, LoopingDictionariesEndWithThePayload) {
  HuffmanTables noLeaf;
  noLeaf.left.fill(256 + 254);
  noLeaf.right.fill(256 + 254);
  prepareHuffmanLookup(noLeaf);
  HuffmanTables chain;
  for (int k = 0; k < 20; ++k) {
    const size_t node = static_cast<size_t>(254 - k);
    chain.left[node] = static_cast<int16_t>(k < 19 ? 256 + 254 - (k + 1) : 'z');
    chain.right[node] = 256 + 254;
  }
  prepareHuffmanLookup(chain);
  const Bytes zeros(65536, '\0'), ones(65536, '\xFF');
  std::mt19937 rng(5);
  Bytes mostlyZeros = randomBytes(rng, 65536);
  for (auto& ch : mostlyZeros) ch = static_cast<char>(ch & (ch >> 1) & (ch >> 2) & 0x11);
  EXPECT_EQ(decodeChunk(noLeaf, zeros, 0x7FFFFFFF), "");
  EXPECT_EQ(decodeChunk(noLeaf, mostlyZeros, 0x7FFFFFFF), "");
  EXPECT_EQ(decodeChunk(chain, zeros, 0x7FFFFFFF), Bytes(65536 * 8 / 20, 'z'));
  EXPECT_EQ(decodeChunk(chain, ones, 0x7FFFFFFF), "");
  const Bytes some = decodeChunk(chain, mostlyZeros, 0x7FFFFFFF);
  EXPECT_GT(some.size(), 100u);
  EXPECT_EQ(some, decodeBitByBit(chain, mostlyZeros, 0x7FFFFFFF));
}

// Chunks shaped like the games' own, coded with a dictionary fitted to them.
TEST(DecodeChunk, GameShapedChunksDecodeToThemselves) {
  for (const std::vector<Bytes>& chunks : {keen4DemoChunks(), gameShapedChunks(1), gameShapedChunks(2)}) {
    Bytes all;
    for (const Bytes& c : chunks) all += c;
    const HuffmanCoder coder = buildHuffmanCoder(all);
    const HuffmanTables t = loadHuffmanTables(coder.dictionary);
    for (size_t i = 0; i < chunks.size(); ++i) {
      const Bytes& chunk = chunks[i];
      if (chunk.empty()) continue;
      const Bytes payload = huffmanEncode(coder, chunk);
      const int32_t size = static_cast<int32_t>(chunk.size());
      ASSERT_EQ(decodeChunk(t, payload, size), chunk) << i;
      for (int32_t expected : {size - 1, size / 2, size + 1})
        ASSERT_EQ(decodeChunk(t, payload, expected), decodeBitByBit(t, payload, expected)) << i << " " << expected;
    }
  }
}

TEST(DecodeChunk, TablesWithoutPreparedLookupDecodeTheSame) {
  std::mt19937 rng(7);
  const HuffmanTables loaded = loadHuffmanTables(randomDictionary(rng, DictionarySort::Fitted).words);
  HuffmanTables bare;
  bare.left = loaded.left;
  bare.right = loaded.right;
  const Bytes payload = randomBytes(rng, 500);
  EXPECT_EQ(decodeChunk(bare, payload, 900), decodeBitByBit(loaded, payload, 900));
  EXPECT_EQ(decodeChunk(bare, payload, 900), decodeChunk(loaded, payload, 900));
}

TEST(DecodeChunk, PassThroughDictionaryGivesThePayloadCutToLength) {
  const HuffmanTables t = loadHuffmanTables(passThroughDictionary());
  const Bytes abcd = "ABCD";
  const struct {
    int32_t expected;
    Bytes out;
  } cases[] = {{3, "ABC"}, {4, "ABCD"}, {10, "ABCD"}, {0, "A"}, {-5, "A"}, {1, "A"}};
  for (const auto& c : cases) EXPECT_EQ(decodeChunk(t, abcd, c.expected), c.out) << c.expected;
  EXPECT_EQ(decodeChunk(t, "", 5), "");
  Bytes every;
  for (int v = 0; v < 256; ++v) every.push_back(static_cast<char>(v));
  EXPECT_EQ(decodeChunk(t, every, 256), every);
}

TEST(DecodeChunk, ChildOutsideTheTablesEndsTheChunk) {
  // Root: bit 0 gives the byte 'x', bit 1 a child of 511 (no such node).
  Bytes d = passThroughDictionary();
  d[4 * 254] = 'x';
  d[4 * 254 + 1] = 0;
  d[4 * 254 + 2] = static_cast<char>(0xFF);
  d[4 * 254 + 3] = 0x01;
  const HuffmanTables t = loadHuffmanTables(d);
  // Bits 0,0,1,0: two bytes, then the broken child; the bits after it are not read.
  EXPECT_EQ(decodeChunk(t, bytesOf({0x04}), 100), "xx");
  EXPECT_EQ(decodeChunk(t, bytesOf({0x00, 0x00}), 100), Bytes(16, 'x'));
  // A negative child ends it the same way.
  d[4 * 254 + 2] = static_cast<char>(0xFE);
  d[4 * 254 + 3] = static_cast<char>(0xFF);
  EXPECT_EQ(decodeChunk(loadHuffmanTables(d), bytesOf({0xF0}), 100), "xxxx");
}

TEST(PassThroughDictionary, LayoutOfItsWords) {
  const Bytes d = passThroughDictionary();
  ASSERT_EQ(d.size(), 1020u);
  EXPECT_EQ(d.substr(0, 8), bytesOf({0x00, 0x00, 0x80, 0x00, 0x40, 0x00, 0xC0, 0x00}));
  EXPECT_EQ(readU16(d, 2 * 1), 0x80);    // reverse of 1
  EXPECT_EQ(readU16(d, 2 * 255), 0xFF);  // reverse of 255
  EXPECT_EQ(readU16(d, 2 * 256), 256);
  EXPECT_EQ(readU16(d, 2 * 509), 509);  // the root's bit-1 child, node 253
  EXPECT_TRUE(isPassThroughDictionary(d));
  EXPECT_FALSE(isPassThroughDictionary(d.substr(0, 7)));
}

TEST(HuffmanCoder, DictionaryHasEveryByteOnceAndEndsLikeTheGames) {
  const HuffmanCoder c = buildHuffmanCoder(Bytes("aaaaaaaaaabbbbbccd"));
  ASSERT_EQ(c.dictionary.size(), 1024u);
  EXPECT_EQ(c.dictionary.substr(1018), bytesOf({0xFD, 0x01, 0, 0, 0, 0}));
  // Every leaf and every node but the root (510) is the child of exactly one node.
  std::array<int, 510> seen{};
  for (int w = 0; w < 510; ++w) {
    const int v = readS16(c.dictionary, 2 * w);
    ASSERT_GE(v, 0);
    ASSERT_LE(v, 509);
    ++seen[static_cast<size_t>(v)];
  }
  for (int v = 0; v < 510; ++v) EXPECT_EQ(seen[static_cast<size_t>(v)], 1) << v;
  // The commonest byte gets the shortest code.
  EXPECT_LT(c.code['a'].size(), c.code['d'].size());
}

TEST(HuffmanCoder, EncodedChunksDecodeBack) {
  std::mt19937 rng(99);
  for (int round = 0; round < 20; ++round) {
    Bytes data = randomBytes(rng, 1 + rng() % 2000);
    for (auto& ch : data) ch = static_cast<char>(static_cast<unsigned char>(ch) % (1 + round * 12));
    const HuffmanCoder c = buildHuffmanCoder(data);
    const HuffmanTables t = loadHuffmanTables(c.dictionary);
    EXPECT_EQ(decodeChunk(t, huffmanEncode(c, data), static_cast<int32_t>(data.size())), data) << round;
  }
}

}  // namespace

namespace {

// A chain: node k (1 to 254) has the leaf k + 1 on bit 0 and node k - 1 on
// bit 1, node 0 the leaves 0 and 1; so the codes run from 1 bit (255) to 255
// bits (0 and 1), longer than any word the encoder fills.
HuffmanTables chainTables() {
  HuffmanTables t;
  for (int k = 1; k < 255; ++k) {
    t.left[static_cast<size_t>(k)] = static_cast<int16_t>(k + 1);
    t.right[static_cast<size_t>(k)] = static_cast<int16_t>(256 + k - 1);
  }
  t.left[0] = 0;
  t.right[0] = 1;
  prepareHuffmanLookup(t);
  return t;
}

Bytes encoded(const HuffmanCodes& codes, const Bytes& data) {
  const Result<Bytes, uint8_t> e = encodeChunk(codes, data);
  EXPECT_TRUE(e.ok());
  return e.ok() ? e.value() : Bytes();
}

}  // namespace

// The encoder finds each byte's path in the dictionary itself: for a proper
// tree it gives the very bits the tree's own coder gives (so an unchanged
// chunk coded again is stored as before), and the decoder reads them back.
TEST(EncodeChunk, GivesTheTreesOwnBitsAndDecodesBack) {
  std::mt19937 rng(11);
  for (int round = 0; round < 200; ++round) {
    const DictionarySort sort = round % 2 ? DictionarySort::Skewed : DictionarySort::Fitted;
    const TestDictionary d = randomDictionary(rng, sort);
    ASSERT_EQ(d.words.size(), 1024u);
    const HuffmanTables t = loadHuffmanTables(d.words);
    const HuffmanCodes codes = huffmanCodesOf(t);
    // A 255-node tree codes all 256 byte values.
    for (int v = 0; v < 256; ++v) ASSERT_EQ(codes.code[static_cast<size_t>(v)].bits, d.coder.code[static_cast<size_t>(v)].size()) << v;
    Bytes data = randomBytes(rng, rng() % 3000);
    if (rng() % 2)
      for (auto& ch : data) ch = static_cast<char>(static_cast<unsigned char>(ch) % 5);
    const Bytes e = encoded(codes, data);
    ASSERT_EQ(e, huffmanEncode(d.coder, data)) << "round " << round;
    ASSERT_EQ(decodeChunk(t, e, static_cast<int32_t>(data.size())), data) << "round " << round;
  }
  for (const std::vector<Bytes>& chunks : {keen4DemoChunks(), gameShapedChunks(3)}) {
    Bytes all;
    for (const Bytes& c : chunks) all += c;
    const HuffmanCoder coder = buildHuffmanCoder(all);
    const HuffmanCodes codes = huffmanCodesOf(loadHuffmanTables(coder.dictionary));
    for (const Bytes& c : chunks) ASSERT_EQ(encoded(codes, c), huffmanEncode(coder, c));
  }
}

TEST(EncodeChunk, CodesLongerThanAWordAndEmptyChunks) {
  const HuffmanTables t = chainTables();
  const HuffmanCodes codes = huffmanCodesOf(t);
  EXPECT_EQ(codes.code[255].bits, 1u);
  EXPECT_EQ(codes.code[2].bits, 254u);
  EXPECT_EQ(codes.code[0].bits, 255u);
  EXPECT_EQ(codes.code[1].bits, 255u);
  // The longest codes in every position of the word, between short ones.
  std::mt19937 rng(13);
  for (int round = 0; round < 50; ++round) {
    Bytes data = randomBytes(rng, 1 + rng() % 200);
    for (auto& ch : data)
      if (rng() % 3 == 0) ch = static_cast<char>(255 - rng() % 3);
    const Bytes e = encoded(codes, data);
    EXPECT_EQ(decodeChunk(t, e, static_cast<int32_t>(data.size())), data) << round;
    EXPECT_EQ(decodeBitByBit(t, e, static_cast<int32_t>(data.size())), data) << round;
  }
  // 255 is the bit 0, 254 the bits 1 then 0; the last byte's unused bits stay 0.
  EXPECT_EQ(encoded(codes, Bytes(12, '\xFF')), bytesOf({0x00, 0x00}));
  EXPECT_EQ(encoded(codes, Bytes(8, '\xFE')), bytesOf({0x55, 0x55}));
  EXPECT_EQ(encoded(codes, Bytes(5, '\xFE')), bytesOf({0x55, 0x01}));
  EXPECT_EQ(encoded(codes, ""), "");
}

// Where loops, shared nodes or broken children leave a byte without a path,
// the encoder refuses it (naming the lowest such byte); every path it does
// give decodes back to its byte.
TEST(EncodeChunk, DamagedDictionariesCodeWhatTheyReachAndRefuseTheRest) {
  std::mt19937 rng(17);
  int refused = 0;
  for (int round = 0; round < 300; ++round) {
    const DictionarySort sort = kSorts[round % 5];
    const TestDictionary d = randomDictionary(rng, sort);
    const HuffmanTables t = loadHuffmanTables(d.words);
    const HuffmanCodes codes = huffmanCodesOf(t);
    Bytes coded, uncoded;
    for (int v = 0; v < 256; ++v) (codes.code[static_cast<size_t>(v)].bits ? coded : uncoded).push_back(static_cast<char>(v));
    if (!coded.empty()) {
      Bytes data;
      for (int k = 0; k < 400; ++k) data.push_back(coded[rng() % coded.size()]);
      ASSERT_EQ(decodeChunk(t, encoded(codes, data), 400), data) << "round " << round;
      EXPECT_FALSE(firstUncodedByte(codes, data));
    }
    if (!uncoded.empty()) {
      ++refused;
      const Bytes data = coded.substr(0, 3) + uncoded.back() + uncoded.front();
      const Result<Bytes, uint8_t> e = encodeChunk(codes, data);
      ASSERT_FALSE(e.ok());
      EXPECT_EQ(e.error(), static_cast<uint8_t>(uncoded.back()));
      EXPECT_EQ(firstUncodedByte(codes, data), static_cast<uint8_t>(uncoded.front()));
    }
  }
  EXPECT_GT(refused, 50);
}
