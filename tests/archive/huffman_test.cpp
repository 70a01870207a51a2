#include <gtest/gtest.h>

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

// Dictionaries of three sorts: proper trees from our coder, arbitrary words
// (loops, unreachable leaves, children outside 0 to 510), and proper trees
// with a few children broken.
Bytes randomDictionary(std::mt19937& rng, int sort) {
  if (sort == 1) {
    Bytes d;
    for (int w = 0; w < 510; ++w) appendU16(d, static_cast<uint32_t>(static_cast<int>(rng() % 530) - 10));
    return d;
  }
  std::array<uint64_t, 256> counts{};
  for (auto& c : counts) c = rng() % (rng() % 2 ? 3 : 100000);
  Bytes d = buildHuffmanCoder(counts).dictionary;
  if (sort == 2)
    for (int k = 0; k < 3; ++k) {
      const size_t at = 2 * (rng() % 510);
      const uint32_t bad = rng() % 2 ? 511 + rng() % 100 : static_cast<uint32_t>(-1 - static_cast<int>(rng() % 50));
      d[at] = static_cast<char>(bad & 0xFF);
      d[at + 1] = static_cast<char>((bad >> 8) & 0xFF);
    }
  return d;
}

TEST(DecodeChunk, AgreesWithTheBitByBitRuleOnRandomInput) {
  std::mt19937 rng(20240611);
  for (int round = 0; round < 300; ++round) {
    const HuffmanTables t = loadHuffmanTables(randomDictionary(rng, round % 3));
    for (int k = 0; k < 8; ++k) {
      const Bytes payload = randomBytes(rng, rng() % 300);
      const int32_t choices[] = {-7, 0, 1, 2, static_cast<int32_t>(rng() % 64),
                                 static_cast<int32_t>(rng() % 3000), 0x7FFFFFFF, static_cast<int32_t>(payload.size() * 8)};
      const int32_t expected = choices[k];
      ASSERT_EQ(decodeChunk(t, payload, expected), decodeBitByBit(t, payload, expected))
          << "round " << round << " expected " << expected << " payload " << payload.size();
    }
  }
}

TEST(DecodeChunk, TablesWithoutPreparedLookupDecodeTheSame) {
  std::mt19937 rng(7);
  const HuffmanTables loaded = loadHuffmanTables(randomDictionary(rng, 0));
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
