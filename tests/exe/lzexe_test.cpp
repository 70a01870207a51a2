#include "exe/lzexe.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <random>

#include "fixtures_lzexe.h"
#include "platform/files.h"

namespace {

constexpr LzexeVersion kVersions[] = {LzexeVersion::V090, LzexeVersion::V091};

std::string versionName(LzexeVersion v) { return v == LzexeVersion::V090 ? "0.90" : "0.91"; }

Bytes hex(const std::string& text) {
  Bytes b;
  for (size_t i = 0; i + 1 < text.size();) {
    if (text[i] == ' ') {
      ++i;
      continue;
    }
    b.push_back(static_cast<char>(std::stoi(text.substr(i, 2), nullptr, 16)));
    i += 2;
  }
  return b;
}

// The relocation entries each version gives back for these linear addresses:
// sorted, as paragraph:offset below 16 (0.91) or 64K frame:offset (0.90).
std::vector<MzRelocation> canonical(std::vector<uint32_t> linear, LzexeVersion v) {
  std::sort(linear.begin(), linear.end());
  std::vector<MzRelocation> out;
  for (const uint32_t l : linear)
    out.push_back(v == LzexeVersion::V091 ? MzRelocation{static_cast<uint16_t>(l & 0x0F), static_cast<uint16_t>(l >> 4)}
                                          : MzRelocation{static_cast<uint16_t>(l & 0xFFFF), static_cast<uint16_t>((l >> 16) << 12)});
  return out;
}

std::vector<uint32_t> every(uint32_t from, uint32_t stride, uint32_t below) {
  std::vector<uint32_t> v;
  for (uint32_t a = from; a < below; a += stride) v.push_back(a);
  return v;
}

struct RoundTrip {
  const char* name;
  LoadImageKind kind;
  size_t size;
  std::vector<uint32_t> relocations;  // linear addresses
  uint16_t minAlloc;
  uint16_t maxAlloc;
};

MzProgram programFor(const RoundTrip& c, LzexeVersion v) {
  MzProgram p;
  p.image = syntheticLoadImage(c.kind, c.size, static_cast<uint32_t>(c.size) * 31 + 5);
  p.relocations = canonical(c.relocations, v);
  p.minAlloc = c.minAlloc;
  p.maxAlloc = c.maxAlloc;
  p.ss = 0x1234;
  p.sp = 0x0FFE;
  p.ip = 0x00A7;
  p.cs = 0x0321;
  return p;
}

TEST(UnpackLzexe, PackedProgramsComeBackByteForByte) {
  const std::vector<RoundTrip> cases = {
      {"one byte", LoadImageKind::Program, 1, {}, 0, 0xFFFF},
      {"three bytes, one entry", LoadImageKind::Runs, 3, {0x1}, 0x10, 0x20},
      {"random 2K, entries a few bytes apart", LoadImageKind::Random, 2048, every(0x20, 7, 0x400), 0x100, 0x2000},
      {"runs past a segment mark, entries far apart", LoadImageKind::Runs, 50000, {0x100, 0x1300, 0x9000, 0xC3F1}, 0x800,
       0xFFFF},
      {"Keen-sized program, entries in most 64K frames", LoadImageKind::Program, 300000, every(0x30, 0x13579, 0xF0000),
       0x2345, 0xFFFF},
      // The packer's minalloc passes FFFF and wraps; it must wrap back.
      {"random 300K, entries 0x30000 apart", LoadImageKind::Random, 300000, {0x5, 0x30005, 0x30006}, 0xFFF0, 0x0400},
      {"zeros 200K", LoadImageKind::Zeros, 200000, {}, 0, 0xFFFF},
  };
  for (const LzexeVersion v : kVersions) {
    LzexeCodeCounts all;
    for (const RoundTrip& c : cases) {
      SCOPED_TRACE(versionName(v) + " " + c.name);
      const MzProgram program = programFor(c, v);
      LzexeCodeCounts counts;
      const Bytes packed = packLzexe(buildMzExecutable(program), v, &counts);
      ASSERT_EQ(lzexeVersion(packed), v);
      all.literals += counts.literals;
      all.shortCopies += counts.shortCopies;
      all.longCopies += counts.longCopies;
      all.extendedCopies += counts.extendedCopies;
      all.segmentMarks += counts.segmentMarks;

      const auto unpacked = unpackLzexe(packed);
      ASSERT_TRUE(unpacked.ok()) << lzexeErrorText(unpacked.error());
      EXPECT_EQ(unpacked.value().version, v);
      // Header words, relocation table, padding to 512 and image, as an unpacking tool writes them.
      const Bytes expected = buildMzExecutable(program, 512);
      EXPECT_EQ(unpacked.value().exe.size(), expected.size());
      EXPECT_TRUE(unpacked.value().exe == expected);
      EXPECT_EQ(unpacked.value().loadImageOffset, expected.size() - program.image.size());
    }
    // The table reaches every code of the stream.
    EXPECT_GT(all.literals, 0);
    EXPECT_GT(all.shortCopies, 0);
    EXPECT_GT(all.longCopies, 0);
    EXPECT_GT(all.extendedCopies, 0);
    EXPECT_GT(all.segmentMarks, 0);
  }
}

TEST(UnpackLzexe, RelocationsComeBackSortedInTheVersionsForm) {
  // Any paragraph:offset spelling, in any order.
  MzProgram p;
  p.image = syntheticLoadImage(LoadImageKind::Program, 4000, 1);
  p.relocations = {{0x0105, 0x2000}, {0xFFFF, 0x0000}, {0x0003, 0x0010}, {0x0030, 0x0000}, {0x1234, 0x0FFF}};
  for (const LzexeVersion v : kVersions) {
    SCOPED_TRACE(versionName(v));
    const auto unpacked = unpackLzexe(packLzexe(buildMzExecutable(p), v));
    ASSERT_TRUE(unpacked.ok());
    // 0x20105, 0x0FFFF, 0x00103, 0x00030, 0x11224
    const Bytes table = unpacked.value().exe.substr(0x1C, 20);
    EXPECT_EQ(table, v == LzexeVersion::V091
                         ? hex("00 00 03 00  03 00 10 00  0F 00 FF 0F  04 00 22 11  05 00 10 20")
                         : hex("30 00 00 00  03 01 00 00  FF FF 00 00  24 12 00 10  05 01 00 20"));
    EXPECT_EQ(readU16(unpacked.value().exe, 0x06), 5);
  }
}

// A 0.91 file written out by hand: every code of the stream, a word fetched
// after the sixteenth bit, each form of relocation step.
TEST(UnpackLzexe, HandWritten091FileUnpacksExactly) {
  const Bytes stream = hex(
      "93 FA"           // flags 1 1 0010 01 01 01 1 1 1 1
      "41 42"           // literals A B
      "FE"              // short copy, 4 bytes from 2 back
      "FA F9"           // long copy, 3 bytes from 6 back
      "00 F0 01"        // segment mark
      "FF F8 13"        // extended copy, 20 bytes from 1 back
      "5A 59 58"        // literals Z Y X; the next literal's flag ends the word
      "02 00"           // flags 01
      "57"              // literal W
      "00 F0 00"        // end mark
      "00 00 00 00 00 00 00 00 00 00");  // to a whole paragraph
  const Bytes table = hex("05  00 00 03  00 00 00  10  00 01 00");
  Bytes segment = hex("00 01 10 00 00 02 20 00 02 00 10 00 63 01");
  segment += Bytes(0x158 - 0x0E, 'x') + table;
  const Bytes header = hex("4D 5A A3 01 01 00 00 00 02 00 80 00 30 01 29 00 80 00 00 00 0E 00 02 00 1C 00 00 00") + "LZ91";
  const Bytes packed = header + stream + segment;

  Bytes expected = hex("4D 5A 21 00 02 00 03 00 20 00 50 00 00 01 20 00 00 02 00 00 00 01 10 00 1C 00 00 00"
                       "05 00 00 00  05 00 30 00  05 00 30 10");
  expected.resize(0x200, '\0');
  expected += "ABABABABA" + Bytes(20, 'A') + "ZYXW";

  const auto unpacked = unpackLzexe(packed);
  ASSERT_TRUE(unpacked.ok()) << lzexeErrorText(unpacked.error());
  EXPECT_EQ(unpacked.value().exe, expected);
  EXPECT_EQ(unpacked.value().loadImageOffset, 0x200u);
}

// A 0.90 file by hand: the 64K-frame relocation table and the checksum of the
// decompressor's segment (here all zero bytes but the block and the table).
TEST(UnpackLzexe, HandWritten090FileUnpacksExactly) {
  const Bytes stream = hex("05 00 51 00 F0 00 00 00 00 00 00 00 00 00 00 00");  // literal Q, end mark
  Bytes table = hex("02 00 10 00 02 00");
  for (int frame = 1; frame < 15; ++frame) table += hex("00 00");
  table += hex("01 00 FE FF");
  Bytes segment = hex("01 00 02 00 03 00 04 00 01 00 10 00 C3 01 F1 02 00 00");
  segment += Bytes(0x19D - 0x12, '\0') + table;
  const Bytes header = hex("4D 5A F3 01 01 00 00 00 02 00 36 00 FF FF 2E 00 80 00 00 00 12 00 01 00 1C 00 00 00") + "LZ09";
  const Bytes packed = header + stream + segment;

  Bytes expected = hex("4D 5A 01 00 02 00 03 00 20 00 00 00 FF FF 04 00 03 00 00 00 01 00 02 00 1C 00 00 00"
                       "10 00 00 00  02 00 00 00  FE FF 00 F0");
  expected.resize(0x200, '\0');
  expected += "Q";

  const auto unpacked = unpackLzexe(packed);
  ASSERT_TRUE(unpacked.ok()) << lzexeErrorText(unpacked.error());
  EXPECT_EQ(unpacked.value().exe, expected);

  // The decompressor refuses to run when one byte of its segment is off.
  Bytes damaged = packed;
  damaged[packed.size() - 1] ^= 1;
  ASSERT_FALSE(unpackLzexe(damaged).ok());
  EXPECT_EQ(unpackLzexe(damaged).error(), LzexeError::BadChecksum);
}

// Ten A's: a literal, then one long copy of 9 from 1 back (the lookahead
// holds only 9 more), flags 1 01 01.
TEST(PackLzexe, WritesTheRealPackersLayout) {
  MzProgram p;
  p.image = Bytes(10, 'A');
  p.minAlloc = 0x0100;
  p.maxAlloc = 0x0200;
  p.ss = 0x0005;
  p.sp = 0x0100;
  p.ip = 0x0010;
  p.cs = 0x0000;
  const Bytes packed = packLzexe(buildMzExecutable(p), LzexeVersion::V091);
  const Bytes expected = hex("4D 5A 8B 01 01 00 00 00 02 00 30 01 30 02 28 00 80 00 00 00 0E 00 01 00 1C 00 00 00") +
                         "LZ91" + hex("15 00 41 FF FF 00 F0 00 00 00 00 00 00 00 00 00") +
                         hex("10 00 00 00 00 01 05 00 01 00 11 00 5B 01") + Bytes(0x158 - 0x0E, '\xCC') + hex("00 01 00");
  EXPECT_EQ(packed, expected);
}

TEST(UnpackLzexe, PlainAndForeignFilesAreNotPacked) {
  MzProgram p;
  p.image = syntheticLoadImage(LoadImageKind::Program, 3000, 9);
  p.relocations = {{0x10, 0}};
  const Bytes plain = buildMzExecutable(p);
  const Bytes packed = packLzexe(plain, LzexeVersion::V091);
  Bytes zm = packed;
  zm.replace(0, 2, "ZM");
  Bytes withEntries = packed;
  withEntries[0x06] = 1;
  Bytes tableElsewhere = packed;
  tableElsewhere[0x18] = 0x40;
  Bytes otherMark = packed;
  otherMark.replace(0x1C, 4, "LZ90");
  const Bytes inputs[] = {plain, unpackLzexe(packed).value().exe, Bytes(), Bytes("MZ"), packed.substr(0, 0x1F),
                          zm, withEntries, tableElsewhere, otherMark, Bytes(4000, 'x')};
  for (const Bytes& in : inputs) {
    EXPECT_EQ(lzexeVersion(in), LzexeVersion::NotPacked);
    ASSERT_FALSE(unpackLzexe(in).ok());
    EXPECT_EQ(unpackLzexe(in).error(), LzexeError::NotPacked);
  }
  EXPECT_EQ(lzexeVersion(packed.substr(0, 0x20)), LzexeVersion::V091);
}

Bytes smallPacked(LzexeVersion v) {
  MzProgram p;
  p.image = syntheticLoadImage(LoadImageKind::Program, 700, 3);
  p.relocations = canonical({0x11, 0x12, 0x2A0, 0x10000}, v);
  return packLzexe(buildMzExecutable(p), v);
}

TEST(UnpackLzexe, CutShortIsTruncatedAtEveryLength) {
  for (const LzexeVersion v : kVersions) {
    const Bytes packed = smallPacked(v);
    ASSERT_TRUE(unpackLzexe(packed).ok());
    for (size_t n = 0; n < packed.size(); ++n) {
      const auto r = unpackLzexe(packed.substr(0, n));
      ASSERT_FALSE(r.ok()) << versionName(v) << " cut to " << n;
      EXPECT_EQ(r.error(), n < 0x20 ? LzexeError::NotPacked : LzexeError::Truncated) << versionName(v) << " cut to " << n;
    }
  }
}

TEST(UnpackLzexe, DamagedParametersAndTablesGiveTheirError) {
  auto segmentOf = [](const Bytes& b) { return (2 + readU16(b, 0x16)) * size_t{16}; };
  auto setWord = [](Bytes& b, size_t at, uint32_t v) {
    b[at] = static_cast<char>(v & 0xFF);
    b[at + 1] = static_cast<char>(v >> 8);
  };
  auto withTable = [](LzexeVersion v, const Bytes& table) {
    LzexeParts parts;
    parts.version = v;
    parts.stream = hex("05 00 51 00 F0 00");
    parts.relocationTable = table;
    return assembleLzexe(parts);
  };
  Bytes sixteenSkips;
  for (int i = 0; i < 16; ++i) sixteenSkips += hex("00 00 00");
  Bytes fifteenFrames;
  for (int i = 0; i < 15; ++i) fifteenFrames += hex("00 00");

  struct Damage {
    const char* name;
    LzexeVersion version;
    Bytes packed;
    LzexeError expected;  // NotPacked here means none: the file unpacks
  };
  std::vector<Damage> cases;
  for (const LzexeVersion v : kVersions) {
    const Bytes good = smallPacked(v);
    const size_t seg = segmentOf(good);
    const uint32_t tableAt = v == LzexeVersion::V090 ? 0x19D : 0x158;
    auto changed = [&](size_t at, uint32_t word) {
      Bytes b = good;
      setWord(b, at, word);
      return b;
    };
    cases.push_back({"segment beyond the end", v, changed(0x16, readU16(good, 0x16) + 0x100), LzexeError::Truncated});
    cases.push_back({"segment longer than the file", v, changed(seg + 0x0C, 0xFFF0), LzexeError::Truncated});
    cases.push_back({"segment shorter than its table's offset", v, changed(seg + 0x0C, tableAt - 1), LzexeError::BadHeader});
    cases.push_back({"compressed data before the image", v, changed(seg + 0x08, readU16(good, 0x16) + 1),
                     LzexeError::BadHeader});
  }
  const LzexeVersion v91 = LzexeVersion::V091;
  const LzexeVersion v90 = LzexeVersion::V090;
  cases.push_back({"no end mark in the table", v91, withTable(v91, hex("05 00 00 00")), LzexeError::RelocationTableDamaged});
  cases.push_back({"step word cut by the segment's end", v91, withTable(v91, hex("05 00 01")), LzexeError::RelocationTableDamaged});
  cases.push_back({"entry at FFFFF", v91, withTable(v91, sixteenSkips + hex("FF 00 01 00")), LzexeError::NotPacked});
  cases.push_back({"entry past 1 MiB", v91, withTable(v91, sixteenSkips + hex("00 00 01 00 01 00")),
                   LzexeError::RelocationTableDamaged});
  cases.push_back({"sixteen frame counts", v90, withTable(v90, hex("01 00 34 12") + fifteenFrames), LzexeError::NotPacked});
  cases.push_back({"fifteen frame counts", v90, withTable(v90, hex("01 00 34 12") + Bytes(28, '\0')),
                   LzexeError::RelocationTableDamaged});
  cases.push_back({"count beyond the table", v90, withTable(v90, hex("02 00 34 12") + fifteenFrames),
                   LzexeError::RelocationTableDamaged});
  cases.push_back({"count far beyond the file", v90, withTable(v90, hex("FF FF 34 12") + fifteenFrames),
                   LzexeError::RelocationTableDamaged});

  for (const Damage& d : cases) {
    SCOPED_TRACE(versionName(d.version) + " " + d.name);
    const auto r = unpackLzexe(d.packed);
    if (d.expected == LzexeError::NotPacked) {
      EXPECT_TRUE(r.ok());
    } else {
      ASSERT_FALSE(r.ok());
      EXPECT_EQ(r.error(), d.expected) << lzexeErrorText(r.error());
    }
  }
}

TEST(UnpackLzexe, BrokenStreamsAreRefused) {
  struct Stream {
    const char* name;
    Bytes bytes;
  };
  // Each is padded to a paragraph, as the packer pads it; the ones that run
  // out are exactly 16 bytes long.
  const Stream streams[] = {
      // Literal A, a copy of 2 bytes from 2 back, the end mark.
      {"short copy from before the start", hex("41 00 41 FE 00 F0 00")},
      // Literal A, a copy of 9 bytes from 7 back, the end mark.
      {"long copy from before the start", hex("15 00 41 F9 FF 00 F0 00")},
      // Seven literals, a short copy and two segment marks use fifteen flags and
      // fourteen bytes; the sixteenth flag needs a word that is not there.
      {"out of words", hex("7F D0 41 41 41 41 41 41 41 FF 00 F0 01 00 F0 01")},
      // Fourteen literals, then a copy whose second flag is the sixteenth: its
      // word and all three bytes lie past the end.
      {"out of words inside a copy", hex("FF BF 41 41 41 41 41 41 41 41 41 41 41 41 41 41")},
      {"out of bytes in a literal", hex("FF FF 41 41 41 41 41 41 41 41 41 41 41 41 41 41")},
      {"out of bytes in a copy", hex("FF 5F 41 41 41 41 41 41 41 41 41 41 41 41 41 F9")},
  };
  for (const LzexeVersion v : kVersions)
    for (const Stream& s : streams) {
      SCOPED_TRACE(versionName(v) + " " + s.name);
      LzexeParts parts;
      parts.version = v;
      parts.stream = s.bytes;
      parts.relocationTable = v == LzexeVersion::V091 ? hex("00 01 00") : Bytes(32, '\0');
      const auto r = unpackLzexe(assembleLzexe(parts));
      ASSERT_FALSE(r.ok());
      EXPECT_EQ(r.error(), LzexeError::BadCompressedStream);
    }
}

TEST(UnpackLzexe, LoadImagesStopAtOneMebibyte) {
  // The last byte comes as part of a copy (zero) or as a literal (X).
  for (const char last : {'\0', 'X'})
    for (const size_t size : {size_t{kMaxLzexeImage}, size_t{kMaxLzexeImage} + 1}) {
      SCOPED_TRACE(std::to_string(size) + (last ? " literal" : " copy"));
      MzProgram p;
      p.image = Bytes(size - 1, '\0') + last;
      const auto r = unpackLzexe(packLzexe(buildMzExecutable(p), LzexeVersion::V091));
      if (size == kMaxLzexeImage) {
        ASSERT_TRUE(r.ok());
        EXPECT_TRUE(r.value().exe.substr(0x200) == p.image);
      } else {
        ASSERT_FALSE(r.ok());
        EXPECT_EQ(r.error(), LzexeError::OutputTooLarge);
      }
    }
}

TEST(UnpackLzexe, AllocationWordsThePackerCouldNotRaiseStayAsTheyAre) {
  MzProgram p;
  p.image = syntheticLoadImage(LoadImageKind::Program, 500, 4);
  p.minAlloc = 0x0040;
  p.maxAlloc = 0xFFF0;
  for (const LzexeVersion v : kVersions) {
    SCOPED_TRACE(versionName(v));
    Bytes packed = packLzexe(buildMzExecutable(p), v);
    // maxalloc would overflow: the packer holds it at FFFF.
    EXPECT_EQ(readU16(packed, 0x0C), 0xFFFF);
    auto r = unpackLzexe(packed);
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(readU16(r.value().exe, 0x0A), 0x0040);
    EXPECT_EQ(readU16(r.value().exe, 0x0C), 0xFFFF);
    // A maxalloc of 0 is none of the packer's: both words pass unchanged.
    const uint16_t packedMin = readU16(packed, 0x0A);
    packed[0x0C] = packed[0x0D] = '\0';
    r = unpackLzexe(packed);
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(readU16(r.value().exe, 0x0A), packedMin);
    EXPECT_EQ(readU16(r.value().exe, 0x0C), 0);
  }
}

// Every single byte of a small image flipped, and random damage to a bigger
// one: an error or an executable, never a crash or a read outside the input.
TEST(UnpackLzexe, FlippedBytesNeverCrash) {
  for (const LzexeVersion v : kVersions) {
    const Bytes good = smallPacked(v);
    const size_t segment = (2 + readU16(good, 0x16)) * size_t{16};
    for (size_t i = 0; i < good.size(); ++i) {
      Bytes bad = good;
      bad[i] = static_cast<char>(bad[i] ^ 0xFF);
      const auto r = unpackLzexe(bad);
      // The block's words that place the data and end the segment fail other checks first.
      const bool placing = i == segment + 8 || i == segment + 9 || i == segment + 12 || i == segment + 13;
      if (v == LzexeVersion::V090 && i >= segment && !placing) {
        ASSERT_FALSE(r.ok()) << i;
        EXPECT_EQ(r.error(), LzexeError::BadChecksum) << i;
      }
      if (r.ok()) {
        EXPECT_EQ(lzexeVersion(r.value().exe), LzexeVersion::NotPacked) << i;
      }
    }
    MzProgram p;
    p.image = syntheticLoadImage(LoadImageKind::Program, 30000, 8);
    p.relocations = canonical(every(0x40, 0x333, 30000), v);
    const Bytes bigger = packLzexe(buildMzExecutable(p), v);
    std::mt19937 rng(77);
    for (int round = 0; round < 300; ++round) {
      Bytes bad = bigger;
      for (int k = 1 + static_cast<int>(rng() % 4); k > 0; --k) bad[0x20 + rng() % (bad.size() - 0x20)] = static_cast<char>(rng());
      const auto r = unpackLzexe(bad);
      if (r.ok()) {
        EXPECT_LE(r.value().exe.size(), r.value().loadImageOffset + kMaxLzexeImage);
      }
    }
  }
}

// Published files packed by the real packer, with their unpacked forms, read
// from OMBRELIX_LZEXE_SAMPLES (NAME.EXE beside NAME.UNP); no such file is
// part of the source tree.
TEST(UnpackLzexe, PublishedSamplesMatchTheirUnpackedForms) {
  const char* folder = std::getenv("OMBRELIX_LZEXE_SAMPLES");
  if (!folder) GTEST_SKIP() << "set OMBRELIX_LZEXE_SAMPLES to a folder of NAME.EXE and NAME.UNP pairs";
  int pairs = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    if (entry.path().extension() != ".EXE") continue;
    std::filesystem::path unpackedPath = entry.path();
    unpackedPath.replace_extension(".UNP");
    const std::optional<Bytes> readPacked = readFileBytes(entry.path().string());
    const std::optional<Bytes> readExpected = readFileBytes(unpackedPath.string());
    if (!readPacked || !readExpected) continue;
    const Bytes& packed = *readPacked;
    const Bytes& expected = *readExpected;
    SCOPED_TRACE(entry.path().string());
    ++pairs;
    const auto r = unpackLzexe(packed);
    ASSERT_TRUE(r.ok()) << lzexeErrorText(r.error());
    EXPECT_TRUE(r.value().exe == expected);
    // Packing the unpacked form again gives the file back, all but the decompressor's code.
    const bool v090 = r.value().version == LzexeVersion::V090;
    const size_t segment = (2 + readU16(packed, 0x16)) * size_t{16};
    const size_t code = segment + (v090 ? 0x12 : 0x0E);
    const size_t codeEnd = segment + (v090 ? 0x19D : 0x158);
    const Bytes repacked = packLzexe(expected, r.value().version);
    ASSERT_EQ(repacked.size(), packed.size());
    EXPECT_TRUE(repacked.substr(0, code) == packed.substr(0, code));
    EXPECT_TRUE(repacked.substr(codeEnd) == packed.substr(codeEnd));
  }
  EXPECT_GT(pairs, 0) << "no NAME.EXE with NAME.UNP in " << folder;
}

}  // namespace
