#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "player/player.h"
#include "platform/sha256.h"
#include "support/program_run.h"

namespace {

Bytes instrument17() {
  Bytes b;
  for (int i = 1; i <= kInstrumentBytes; ++i) b.push_back(static_cast<char>(i));
  return b;
}

// Two PC speaker sounds (0, 1), two AdLib sounds (2, 3) and a reserved chunk (4).
SoundArchive byteFormArchive() {
  SoundArchive a;
  a.entryCount = 5;
  a.pcCount = 2;
  a.firstSong = 5;
  a.entries[0].data = bytesOf({0x05, 0x06, 0x07, 0x00});
  a.entries[0].priority = 2;
  a.entries[2].data = bytesOf({0x10, 0x20, 0x30, 0x00});
  a.entries[2].priority = 300;
  a.entries[2].instrument = instrument17();
  a.entries[3].data = bytesOf({0x00});
  a.entries[3].priority = -1;
  a.entries[3].instrument = bytesOf({0xAA, 0xBB});
  a.entries[4].data = Bytes(8, 'x');
  return a;
}

TEST(PlaySoundFile, LayoutsByRow) {
  const SoundArchive a = byteFormArchive();
  const Bytes zeros15(15, '\0');
  struct Case {
    int row;
    Bytes expected;
  } cases[] = {
      {0, bytesOf({0x03, 0, 0, 0, 0x02, 0x00, 0x05, 0x06, 0x07, 0x00})},
      {1, {}},  // no data
      {2, bytesOf({0x06, 0, 0, 0, 0x2C, 0x01}) + instrument17() +
              bytesOf({0x10, 0x10, 0x20, 0x20, 0x30, 0x30, 0x00})},
      // Only the end byte: no notes; a short instrument is padded to 17 bytes.
      {3, bytesOf({0, 0, 0, 0, 0xFF, 0xFF, 0xAA, 0xBB}) + zeros15 + bytesOf({0x00})},
      {4, {}},   // reserved chunk
      {5, {}},   // past the last entry
      {-1, {}},
  };
  for (const Case& c : cases) EXPECT_EQ(buildPlaySound(a, c.row, SoundForm::Byte), c.expected) << "row " << c.row;
}

TEST(PlaySoundFile, WordFormIsConvertedToBytes) {
  SoundArchive a;
  a.entryCount = 2;
  a.pcCount = 2;
  a.firstSong = kNoSongs;
  // Tone words 746 and 0 are the bytes 10 and 0; priority keeps its low 16 bits.
  a.entries[1].data = bytesOf({0xEA, 0x02, 0x00, 0x00, 0xFF, 0xFF});
  a.entries[1].priority = 0x12345;
  EXPECT_EQ(buildPlaySound(a, 1, SoundForm::Word), bytesOf({0x02, 0, 0, 0, 0x45, 0x23, 0x0A, 0x00, 0x00}));
  EXPECT_EQ(buildPlaySound(a, 0, SoundForm::Word), Bytes());
}

Bytes record(const Bytes& name, int32_t offset, int32_t length) {
  Bytes r = name;
  r.resize(kPackageNameSize, '\0');
  appendU32(r, static_cast<uint32_t>(offset));
  appendU32(r, static_cast<uint32_t>(length));
  return r;
}

TEST(PlayerPackage, RecordsThatMayBeUnpacked) {
  struct Case {
    const char* what;
    Bytes record;
    std::vector<std::string> names;
    Bytes firstData;
  } cases[] = {
      {"plain", record("PLAYSND.BAT", 60, 4), {"PLAYSND.BAT"}, "DATA"},
      {"data cut at the end", record("SDL.DLL", 62, 100), {"SDL.DLL"}, "TAxy"},
      {"offset outside", record("VOXTRAM.EXE", 5000, 4), {"VOXTRAM.EXE"}, ""},
      {"negative offset", record("VOXTRAM.EXE", -1, 4), {"VOXTRAM.EXE"}, ""},
      {"length 0", record("PLAYSND.BAT", 60, 0), {}, ""},
      {"negative length", record("PLAYSND.BAT", 60, -4), {}, ""},
      {"no name", record("", 60, 4), {}, ""},
      {"no zero byte", Bytes(20, 'A'), {}, ""},
      {"a path", record("..\\SND.DLL", 60, 4), {}, ""},
      {"a drive", record("C:SDL.DLL", 60, 4), {}, ""},
      {"a folder", record("/SDL.DLL", 60, 4), {}, ""},
      {"another name", record("EVIL.SH", 60, 4), {}, ""},
      {"another case", record("playsnd.bat", 60, 4), {}, ""},
  };
  for (const Case& c : cases) {
    const Bytes package = c.record + Bytes(40, '\0') + "DATAxy";
    const std::vector<PackedFile> files = packedFiles(package);
    std::vector<std::string> names;
    for (const auto& f : files) names.push_back(f.name);
    EXPECT_EQ(names, c.names) << c.what;
    if (!files.empty()) {
      EXPECT_EQ(files[0].data, c.firstData) << c.what;
    }
  }
  // A record cut short by the end of the package is not read.
  EXPECT_TRUE(packedFiles(record("SDL.DLL", 0, 4).substr(0, 19)).empty());
}

TEST(Sha256, KnownDigests) {
  EXPECT_EQ(sha256Hex(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
  EXPECT_EQ(sha256Hex("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  // 56 bytes: the length no longer fits the first block.
  EXPECT_EQ(sha256Hex("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq"),
            "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1");
  EXPECT_EQ(sha256Hex(Bytes(1000000, 'a')), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0");
}

TEST(PlayerPackage, TheBuildsPackage) {
  std::ifstream in(std::string(OMBRELIX_BUILD_DIR) + "/OMBRELIX.DAT", std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  const Bytes package = ss.str();
  ASSERT_GT(package.size(), 60u);
  EXPECT_EQ(sha256Hex(package), playerPackageChecksum());
  EXPECT_EQ(package.substr(40, 20), Bytes(20, '\0'));  // no library shipped
  const std::vector<PackedFile> files = packedFiles(package);
  ASSERT_EQ(files.size(), 2u);
  EXPECT_EQ(files[0].name, "PLAYSND.BAT");
  EXPECT_TRUE(startsWith(files[0].data, "#!/bin/sh\n"));
  EXPECT_NE(files[0].data.find("set -- PLAYSOUND.DAT"), Bytes::npos);
  EXPECT_NE(files[0].data.find("exec ./VOXTRAM.EXE \"$@\""), Bytes::npos);
  EXPECT_EQ(files[1].name, "VOXTRAM.EXE");
  EXPECT_EQ(files[1].data.substr(0, 4), "\x7F" "ELF");
  EXPECT_EQ(static_cast<size_t>(readS32(package, 32)) + files[1].data.size(), package.size());
}

}  // namespace
