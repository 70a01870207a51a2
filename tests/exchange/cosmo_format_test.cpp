#include <gtest/gtest.h>

#include <chrono>

#include "exchange/cosmo_format.h"
#include "support/program_run.h"
#include "exchange/cosmo_entry.h"

namespace {


TEST(CosmoDirectory, NamesAreReadUpToTheFirstZeroByte) {
  // Offset 0x58 is 'X': a 12-character name runs on into the offset field.
  const Bytes archive = rawEntry("A.MNI", 0x3C, 2) + rawEntry("TWELVECHARSX", 0x58, 1) +
                        rawEntry(Bytes("\0SKIP.ME", 8), 0x3C, 1) + "ab";
  const auto entries = readCosmoDirectory(archive);
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].name, "A.MNI");
  EXPECT_EQ(entries[0].offset, 0x3Cu);
  EXPECT_EQ(entries[0].size, 2u);
  EXPECT_EQ(entries[1].name, "TWELVECHARSXX");
  EXPECT_EQ(cosmoFileName(entries[1].name), "TWELVECHARSX");
  EXPECT_EQ(cosmoMemberData(archive, entries[0]), "ab");
}

TEST(CosmoDirectory, DirectoryLengthComesFromTheFirstOffset) {
  const Bytes two = rawEntry("A.MNI", 40, 0) + rawEntry("B.MNI", 40, 0);
  const struct {
    const char* what;
    Bytes archive;
    std::vector<std::string> names;
  } cases[] = {
      {"first offset 0: no directory", rawEntry("A.MNI", 0, 5) + rawEntry("B.MNI", 40, 1), {}},
      {"first offset 20: one entry", rawEntry("A.MNI", 20, 0) + rawEntry("B.MNI", 40, 0), {"A.MNI"}},
      {"first offset 21: a second entry starts below it", rawEntry("A.MNI", 21, 0) + rawEntry("B.MNI", 40, 0),
       {"A.MNI", "B.MNI"}},
      {"two entries", two, {"A.MNI", "B.MNI"}},
      {"no zero byte in all 20 bytes", rawEntry("TWELVECHARSX", 0x58585858, 0x58585858) + rawEntry("B.MNI", 1, 1),
       {"B.MNI"}},
      {"cut short by the end of the archive", rawEntry("A.MNI", 100, 0) + Bytes("C.MNI\0", 6), {"A.MNI", "C.MNI"}},
      {"empty archive", Bytes(), {}},
  };
  for (const auto& c : cases) {
    std::vector<std::string> names;
    for (const auto& e : readCosmoDirectory(c.archive)) names.push_back(e.name);
    EXPECT_EQ(names, c.names) << c.what;
  }
}

TEST(CosmoDirectory, HugeFirstOffsetStopsAtTheEndOfTheArchive) {
  const Bytes archive = rawEntry("A.MNI", 0xFFFFFFF0u, 0xFFFFFFF0u) + "xyz";
  const auto start = std::chrono::steady_clock::now();
  const auto entries = readCosmoDirectory(archive);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(cosmoMemberData(archive, entries[0]), "");
  const CosmoDirectoryEntry pastEnd{"B", 21, 100};
  EXPECT_EQ(cosmoMemberData(archive, pastEnd), "yz");
}

TEST(CosmoMemberNames, OnlyPlainNamesBesideTheArchiveAreSafe) {
  const struct {
    std::string name;
    bool safe;
  } cases[] = {
      {"A.MNI", true},       {"TWELVECHARSX", true}, {".HIDDEN", true},     {"../evil", false},
      {"..\\evil", false},   {"..", false},          {"A..B", false},       {"SUB/A.MNI", false},
      {"SUB\\A.MNI", false}, {"C:EVIL", false},      {"", false},           {"   ", false},
      {"\t", false},         {"COSMO1.VOL", false},  {"cosmo1.vol", false}, {"COSMO1.VOL.", true},
  };
  for (const auto& c : cases) EXPECT_EQ(isSafeMemberName(c.name, "COSMO1.VOL"), c.safe) << '"' << c.name << '"';
}

TEST(CosmoList, MembersAreTheLinesAfterTheFirstLongerThanFour) {
  const Bytes list = "::LONGNAME.MNI\r\n\r\nA.B\r\nABCD\nABCDE\rTHIRTEENCHARS\r\n  \r\nZ.MNI";
  const std::vector<std::string> want = {"ABCDE", "THIRTEENCHARS", "Z.MNI"};
  EXPECT_EQ(cosmoListMembers(list), want);
  EXPECT_TRUE(cosmoListMembers("::only a title\r\n").empty());
}

TEST(CosmoList, HeaderNamesTheArchive) {
  EXPECT_EQ(cosmoListHeader("COSMO1.VOL"), "::Ombrelix COSMO-type archive file list to reconstruct COSMO1.VOL\r\n\r\n");
}

TEST(CosmoUnpackPack, ANameOnlySlotComesBackByteForByte) {
  // COSMO1.VOL's shape: members in slots 0 to 35, then slot 36 holding the
  // name "36" with offset 0 and size 0.
  std::vector<CosmoMember> members;
  for (int i = 0; i < 36; ++i) members.push_back({"M" + std::to_string(i) + ".MNI", Bytes(5 + i, static_cast<char>('a' + i % 26))});
  Bytes archive = buildCosmoArchive(members);
  archive.replace(36 * kCosmoEntrySize, 2, "36");
  const auto result = unpackCosmoArchive(archive, "COSMO1.VOL");
  ASSERT_TRUE(result.ok()) << cosmoUnpackFaultText(result.error());
  const CosmoUnpack& unpacked = result.value();
  ASSERT_EQ(unpacked.members.size(), 37u);
  EXPECT_TRUE(unpacked.members[36].nameOnly);
  EXPECT_FALSE(unpacked.members[36].written);
  EXPECT_TRUE(endsWith(unpacked.listText, "M35.MNI\r\n36 (name only)\r\n"));
  const auto packed = packCosmoList(unpacked.listText, [&](const std::string& name) -> std::optional<Bytes> {
    for (const UnpackedMember& m : unpacked.members)
      if (m.written && m.fileName == name) return m.data;
    return std::nullopt;
  });
  ASSERT_TRUE(packed.ok());
  EXPECT_TRUE(buildCosmoArchive(packed.value()) == archive);
}

TEST(CosmoBuild, ArchiveIsByteExact) {
  Bytes want(4000, '\0');
  want.replace(0, 5, "A.MNI");
  want.replace(12, 8, bytesOf({0xA0, 0x0F, 0, 0, 3, 0, 0, 0}));
  want.replace(20, 12, "TWELVECHARSX");
  want.replace(32, 8, bytesOf({0xA3, 0x0F, 0, 0, 0, 0, 0, 0}));
  want.replace(40, 4, "Z.ZZ");
  want.replace(52, 8, bytesOf({0xA3, 0x0F, 0, 0, 2, 0, 0, 0}));
  want += Bytes("a\0c", 3) + "zz";
  EXPECT_EQ(buildCosmoArchive({{"A.MNI", Bytes("a\0c", 3)}, {"TWELVECHARSX", ""}, {"Z.ZZ", "zz"}}), want);
  EXPECT_EQ(buildCosmoArchive({}), Bytes(4000, '\0'));
}

TEST(CosmoBuild, BuiltArchiveReadsBackInOrder) {
  std::vector<CosmoMember> members;
  for (int i = 0; i < kCosmoMaxMembers; ++i)
    members.push_back({"M" + std::to_string(1000 + i) + ".DAT", Bytes(static_cast<size_t>(i % 7), char('a' + i % 26))});
  const Bytes archive = buildCosmoArchive(members);
  const auto entries = readCosmoDirectory(archive);
  ASSERT_EQ(entries.size(), members.size());
  EXPECT_EQ(entries[0].offset, 4000u);
  for (size_t i = 0; i < members.size(); ++i) {
    EXPECT_EQ(entries[i].name, members[i].name);
    EXPECT_EQ(cosmoMemberData(archive, entries[i]), members[i].data) << i;
  }
}

}  // namespace
