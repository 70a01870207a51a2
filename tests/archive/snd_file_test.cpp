#include <gtest/gtest.h>

#include "archive/audio_formats.h"
#include "fixtures.h"
#include "support/program_run.h"

namespace {

Bytes word(uint32_t v) {
  Bytes b;
  appendU16(b, v);
  return b;
}

TEST(PcConversion, WordsToBytesTable) {
  const struct {
    uint32_t word;
    int byte;
  } cases[] = {{0, 0}, {1, 0}, {37, 0}, {38, 1}, {100, 1}, {255, 3}, {18992, 254}, {18993, 255}, {30000, 255},
               {0x7FFF, 255}, {0x8000, 0}, {0xFFFE, 0}};
  for (const auto& c : cases) {
    const Bytes out = pcWordsToBytes(word(c.word) + word(0xFFFF));
    ASSERT_EQ(out.size(), 2u) << c.word;
    EXPECT_EQ(static_cast<uint8_t>(out[0]), c.byte) << "word " << c.word;
    EXPECT_EQ(out[1], '\0');
  }
}

TEST(PcConversion, BytesToWordsTable) {
  const struct {
    int byte;
    uint32_t word;
  } cases[] = {{0, 0},        {1, 75},      {2, 149},     {10, 746},    {100, 7463},
               {150, 11194}, {250, 18657}, {254, 18956}, {255, 19031}};
  for (const auto& c : cases) {
    const Bytes out = pcBytesToWords(bytesOf({c.byte, 0}));
    EXPECT_EQ(out, word(c.word) + word(0xFFFF)) << "byte " << c.byte;
  }
}

TEST(PcConversion, BytesSurviveTheRoundTrip) {
  for (int v = 0; v < 256; ++v) {
    const Bytes b = bytesOf({v, 0});
    EXPECT_EQ(pcWordsToBytes(pcBytesToWords(b)), b) << v;
  }
}

TEST(PcConversion, EdgeLengths) {
  EXPECT_EQ(pcWordsToBytes(""), Bytes(1, '\0'));
  EXPECT_EQ(pcWordsToBytes(word(0xFFFF)), Bytes(1, '\0'));
  // An odd length: the last whole word before the final two bytes counts.
  EXPECT_EQ(pcWordsToBytes(bytesOf({0x64, 0x00, 0xFF})), bytesOf({1, 0}));
  EXPECT_EQ(pcBytesToWords(""), word(0xFFFF));
  EXPECT_EQ(pcBytesToWords(bytesOf({0})), word(0xFFFF));
}

Bytes sndHeader(int count) {
  Bytes h("SND\0", 4);
  appendU16(h, 0);
  appendU16(h, static_cast<uint32_t>(count));
  appendU32(h, 0);
  appendU32(h, 0);
  return h;
}

Bytes record(uint32_t offset, int priority, int flag, const Bytes& name) {
  Bytes r;
  appendU16(r, offset);
  appendU8(r, static_cast<uint32_t>(priority));
  appendU8(r, static_cast<uint32_t>(flag));
  Bytes n = name;
  n.resize(12, '\0');
  return r + n;
}

TEST(SndLoader, RecordsAndDataAsStored) {
  // Three records: a sound, a flagged-empty record and a sound that runs to
  // the end of the file without FF FF. The first sound ends in mid-word.
  Bytes f = sndHeader(3);
  const uint32_t data = 16 + 48;
  f += record(data, 7, 8, "FIRST");
  f += record(data, 9, 1, "NOSOUND");
  f += record(data + 3, 255, 2, "ABCDEFGHIJKL");
  f += bytesOf({0x12, 0xFF, 0xFF, 0x34, 0x56});
  SoundArchive a;
  ASSERT_EQ(parseSndFile(f, a), 3);
  EXPECT_EQ(a.entryCount, 3);
  EXPECT_EQ(a.pcCount, 3);
  EXPECT_EQ(a.firstSong, 4000);
  EXPECT_EQ(a.songCount, 0);
  EXPECT_EQ(a.entries[0].data, bytesOf({0x12, 0xFF, 0xFF}));
  EXPECT_EQ(a.entries[0].priority, 7);
  EXPECT_EQ(a.entries[0].name, Bytes("FIRST\0\0\0\0\0\0\0", 12));
  EXPECT_EQ(a.entries[1].data, "");
  EXPECT_EQ(a.entries[1].priority, 9);
  EXPECT_EQ(visibleName(a.entries[1].name), "NOSOUND");
  EXPECT_EQ(a.entries[2].data, bytesOf({0x34, 0x56}));
  EXPECT_EQ(a.entries[2].name, "ABCDEFGHIJKL");
  EXPECT_EQ(visibleName(a.entries[2].name), "");
}

TEST(SndLoader, CountZeroMeansSixtyThreeAndTruncatedRecordsAreEmpty) {
  Bytes f = sndHeader(0) + record(80, 5, 8, "ONLY");
  SoundArchive a;
  ASSERT_EQ(parseSndFile(f, a), 63);
  EXPECT_EQ(a.entryCount, 63);
  EXPECT_EQ(a.entries[0].data, "");  // offset 80 lies past the end
  EXPECT_EQ(a.entries[0].priority, 5);
  EXPECT_EQ(a.entries[62].name, "");
  EXPECT_EQ(a.entries[62].priority, 0);
}

TEST(SndLoader, OffsetsAbove32KiBStillLoad) {
  Bytes f = sndHeader(1) + record(0x8000, 1, 8, "FAR");
  f.resize(0x8000, '\0');
  f += bytesOf({0x10, 0x00, 0xFF, 0xFF});
  SoundArchive a;
  parseSndFile(f, a);
  EXPECT_EQ(a.entries[0].data, bytesOf({0x10, 0x00, 0xFF, 0xFF}));
}

TEST(SndLoader, TooManySoundsAreRefusedOnTheErrorScreen) {
  ScratchFolder dir;
  dir.write("SOUNDS.CK1", sndHeader(400));
  const RunResult r = dir.run({"SOUNDS.CK1"}, "x\n");
  ASSERT_EQ(r.exitStatus, 1) << r.stdErr;
  EXPECT_EQ(r.last().row(1), "ERROR WITH FILE SOUNDS.CK1");
  EXPECT_EQ(r.last().row(4), "The file lists 400 sounds; this editor holds at most 399.");
}

TEST(SndLoader, DemoFileOpensInTheList) {
  ScratchFolder dir;
  dir.write("SOUNDS.CK1", buildSndFile(demoSndSounds()));
  const RunResult r = dir.run({"SOUNDS.CK1"}, "Esc\n");
  ASSERT_EQ(r.exitStatus, 0) << r.stdErr;
  EXPECT_EQ(r.last().row(2), "│ PC Sounds: 12    Adlib Sounds: --   IMF songs: --    Total sounds: 12        │");
}

}  // namespace
