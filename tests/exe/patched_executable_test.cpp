#include "exe/patched_executable.h"

#include <gtest/gtest.h>

#include "fixtures_audiot.h"
#include "fixtures_games.h"
#include "fixtures_lzexe.h"

namespace {

constexpr size_t kKeen4Header = 0x20DF0;      // the game table's offsets for row 4
constexpr size_t kKeen4Dictionary = 0x354F6;
constexpr size_t kKeen2Bank = 0x12730;        // row 2

// A Keen 4 shaped archive and an executable that keeps its header and
// dictionary at the game table's places, as the shipped one does.
struct Keen4Game {
  AudiotFiles audio = buildCompressedAudio(keen4ShapedChunks());
  Bytes image;
  Bytes plainExe;
  Keen4Game(size_t headerAt = kKeen4Header, size_t dictionaryAt = kKeen4Dictionary) {
    image = loadImageWith(dictionaryAt + 3000, {{headerAt, audio.header}, {dictionaryAt, audio.dictionary}});
    MzProgram p;
    p.image = image;
    p.minAlloc = 0x100;
    plainExe = buildMzExecutable(p, 512);
  }
};

// The header with every offset but the first and the last moved by one:
// bytes of the same size that differ from the old ones.
Bytes changedHeader(const Bytes& header) {
  Bytes h = header;
  for (size_t at = 4; at + 8 <= h.size(); at += 4) {
    Bytes v;
    appendU32(v, readU32(h, static_cast<int64_t>(at)) + 1);
    h.replace(at, 4, v);
  }
  return h;
}

Bytes loadImageOf(const Bytes& exe) { return exe.substr(size_t{readU16(exe, 8)} * 16); }

TEST(PatchExecutable, PackedExecutableComesBackUnpackedWithTheNewTablesInTheirSlots) {
  const Keen4Game game;
  const Bytes newHeader = changedHeader(game.audio.header);
  const Bytes newDictionary = passThroughDictionary();
  for (const LzexeVersion version : {LzexeVersion::V090, LzexeVersion::V091}) {
    const Bytes packed = packLzexe(game.plainExe, version);
    ASSERT_FALSE(packed.empty());
    ASSERT_NE(packed.find(game.audio.header), 0u);  // the tables are not readable in the packed file
    ExecutablePatch patch;
    patch.gameIndex = 4;
    patch.header = newHeader;
    patch.dictionary = newDictionary;
    patch.dataLength = game.audio.data.size();
    const Result<PatchedExecutable, ExePatchRefusal> patched = patchExecutable(packed, patch);
    ASSERT_TRUE(patched) << exePatchRefusalText(patched.error());
    const Bytes& exe = patched.value().exe;
    EXPECT_EQ(exe.substr(0, 2), "MZ");
    EXPECT_EQ(lzexeVersion(exe), LzexeVersion::NotPacked);
    EXPECT_EQ(patched.value().unpackedFrom, version);
    // The load image is the unpacked original's but for the two slots.
    const Bytes unpacked = loadImageOf(unpackLzexe(packed).value().exe);
    ASSERT_EQ(unpacked, game.image);
    Bytes expected = game.image;
    expected.replace(kKeen4Header, newHeader.size(), newHeader);
    expected.replace(kKeen4Dictionary, newDictionary.size(), newDictionary);
    EXPECT_EQ(loadImageOf(exe), expected);
    EXPECT_EQ(exe.size() % 512 == 0 ? exe.size() / 512 : exe.size() / 512 + 1, readU16(exe, 4));
    ASSERT_EQ(patched.value().slots.size(), 2u);
    EXPECT_EQ(patched.value().slots[0].imageOffset, static_cast<int64_t>(kKeen4Header));
    EXPECT_EQ(patched.value().slots[0].size, game.audio.header.size());
    EXPECT_TRUE(patched.value().slots[0].atTableOffset);
    EXPECT_EQ(patched.value().slots[1].imageOffset, static_cast<int64_t>(kKeen4Dictionary));
    EXPECT_EQ(patched.value().slots[1].size, 1024u);
    EXPECT_EQ(patched.value().slots[1].written, 1020u);
    EXPECT_TRUE(patched.value().slots[1].atTableOffset);
  }
}

TEST(PatchExecutable, TheFoundPlacesWinOverTheTablesAndOnlyGivenSlotsChange) {
  // The header and dictionary lie elsewhere than the game table says: the
  // searches find them, and they are patched where they are.
  const Keen4Game game(0x2000, 0x9000);
  const Bytes newHeader = changedHeader(game.audio.header);
  ExecutablePatch patch;
  patch.gameIndex = 4;
  patch.header = newHeader;  // no dictionary: its slot stays as it was
  patch.dataLength = game.audio.data.size();
  const Result<PatchedExecutable, ExePatchRefusal> patched = patchExecutable(game.plainExe, patch);
  ASSERT_TRUE(patched) << exePatchRefusalText(patched.error());
  Bytes expected = game.image;
  expected.replace(0x2000, newHeader.size(), newHeader);
  EXPECT_EQ(loadImageOf(patched.value().exe), expected);
  ASSERT_EQ(patched.value().slots.size(), 1u);
  EXPECT_EQ(patched.value().slots[0].imageOffset, 0x2000);
  EXPECT_FALSE(patched.value().slots[0].atTableOffset);
  EXPECT_EQ(patched.value().unpackedFrom, LzexeVersion::NotPacked);
}

TEST(PatchExecutable, KeenDreamsDictionaryLiesPastTheMarkTheSearchFinds) {
  // Row 7 keeps the 6 bytes the search looks for 1026 bytes before its
  // dictionary, which lies at the game table's offset.
  const AudiotFiles audio = buildCompressedAudio(keen4ShapedChunks());
  constexpr size_t kDreamsDictionary = 0x2A042;
  MzProgram p;
  p.image = loadImageWith(kDreamsDictionary + 2000, {{0x22880, audio.header},
                                                     {kDreamsDictionary - 1026, Bytes("\xFD\x01\x00\x00\x00\x00", 6)},
                                                     {kDreamsDictionary, audio.dictionary}});
  ExecutablePatch patch;
  patch.gameIndex = 7;
  patch.dictionary = passThroughDictionary();
  const Result<PatchedExecutable, ExePatchRefusal> patched = patchExecutable(buildMzExecutable(p, 16), patch);
  ASSERT_TRUE(patched) << exePatchRefusalText(patched.error());
  Bytes expected = p.image;
  expected.replace(kDreamsDictionary, 1020, passThroughDictionary());
  EXPECT_EQ(loadImageOf(patched.value().exe), expected);
  EXPECT_TRUE(patched.value().slots[0].atTableOffset);
}

TEST(PatchExecutable, AHeaderSavedBesideADataFileOfAnotherLengthGoesToTheTablePlace) {
  const Keen4Game game;
  const Bytes newHeader = changedHeader(game.audio.header);
  ExecutablePatch patch;
  patch.gameIndex = 4;
  patch.header = newHeader;
  patch.dataLength = game.audio.data.size() + 777;  // the data file was saved since
  patch.headerSizeBeside = game.audio.header.size();
  const Result<PatchedExecutable, ExePatchRefusal> patched = patchExecutable(game.plainExe, patch);
  ASSERT_TRUE(patched) << exePatchRefusalText(patched.error());
  EXPECT_EQ(loadImageOf(patched.value().exe).substr(kKeen4Header, newHeader.size()), newHeader);
  EXPECT_TRUE(patched.value().slots[0].atTableOffset);
}

TEST(PatchExecutable, Keen2SoundBankIsWrittenOverTheBankInTheExecutable) {
  const Bytes bank = buildKeen1ShapedSnd();
  MzProgram p;
  p.image = loadImageWith(kKeen2Bank + bank.size() + 2000, {{kKeen2Bank, bank}});
  const Bytes exe = buildMzExecutable(p, 16);
  Bytes smaller = bank.substr(0, bank.size() - 40);
  smaller[100] = 'Q';
  ExecutablePatch patch;
  patch.gameIndex = 2;
  patch.soundBank = smaller;
  const Result<PatchedExecutable, ExePatchRefusal> patched = patchExecutable(exe, patch);
  ASSERT_TRUE(patched) << exePatchRefusalText(patched.error());
  Bytes expected = p.image;
  expected.replace(kKeen2Bank, smaller.size(), smaller);  // the tail of the old bank stays
  EXPECT_EQ(loadImageOf(patched.value().exe), expected);
  EXPECT_EQ(patched.value().slots[0].size, bank.size());
  EXPECT_TRUE(patched.value().slots[0].atTableOffset);
}

TEST(PatchExecutable, RefusalsNameTheCauseAndTheSizes) {
  const Keen4Game game;
  const Bytes packed = packLzexe(game.plainExe, LzexeVersion::V091);
  Bytes damaged = packed.substr(0, packed.size() - 100);
  const Bytes bank = buildKeen1ShapedSnd();
  MzProgram keen2;
  keen2.image = loadImageWith(kKeen2Bank + bank.size(), {{kKeen2Bank, bank}});
  const Bytes keen2Exe = buildMzExecutable(keen2, 16);

  ExecutablePatch longer;
  longer.gameIndex = 4;
  longer.header = game.audio.header + Bytes(4, '\x01');
  longer.dataLength = game.audio.data.size();
  ExecutablePatch noHeaderThere = longer;
  noHeaderThere.header = game.audio.header;
  noHeaderThere.dataLength = 123457;
  // The header lies elsewhere, and the table's place holds other bytes.
  const Keen4Game moved(0x2000, 0x30000);
  ExecutablePatch wrongShape = noHeaderThere;
  wrongShape.headerSizeBeside = game.audio.header.size();
  ExecutablePatch keen1;
  keen1.gameIndex = 1;
  keen1.soundBank = bank;
  ExecutablePatch bigBank;
  bigBank.gameIndex = 2;
  bigBank.soundBank = bank + "xx";
  ExecutablePatch dictionaryOnly;
  dictionaryOnly.gameIndex = 4;
  dictionaryOnly.dictionary = passThroughDictionary();

  struct Case {
    const char* name;
    Bytes exe;
    ExecutablePatch patch;
    ExePatchFault fault;
    std::string text;
  };
  const std::vector<Case> cases = {
      {"header one offset longer", packed, longer, ExePatchFault::TooLarge,
       "The new audio header is " + std::to_string(game.audio.header.size() + 4) +
           " bytes; its place in the executable holds " + std::to_string(game.audio.header.size()) +
           ", so nothing was patched"},
      {"bank two bytes longer", keen2Exe, bigBank, ExePatchFault::TooLarge,
       "The new sound bank is " + std::to_string(bank.size() + 2) + " bytes; its place in the executable holds " +
           std::to_string(bank.size()) + ", so nothing was patched"},
      {"no header for the length", game.plainExe, noHeaderThere, ExePatchFault::SlotNotFound,
       "No audio header for a data file of 123457 bytes found in it (nor at the game table's place), so nothing was "
       "patched"},
      {"table place of another shape", moved.plainExe, wrongShape, ExePatchFault::SlotNotFound, ""},
      {"no dictionary", keen2Exe, dictionaryOnly, ExePatchFault::SlotNotFound,
       "No audio dictionary found in it, so nothing was patched"},
      {"damaged packing", damaged, longer, ExePatchFault::CannotUnpack,
       "Packed with LZEXE 0.91 but it cannot be unpacked: The packed executable is cut short."},
      {"not an executable", game.image, longer, ExePatchFault::NotExecutable, "Not a DOS executable (no MZ header)"},
      {"game without slots", keen2Exe, keen1, ExePatchFault::NothingToPatch,
       "The game reads no sounds from its executable"},
  };
  for (const Case& c : cases) {
    const Result<PatchedExecutable, ExePatchRefusal> patched = patchExecutable(c.exe, c.patch);
    ASSERT_FALSE(patched) << c.name;
    EXPECT_EQ(patched.error().fault, c.fault) << c.name;
    if (!c.text.empty()) {
      EXPECT_EQ(exePatchRefusalText(patched.error()), c.text) << c.name;
    }
  }
}

TEST(PatchExecutable, SlotsFollowTheGameTable) {
  EXPECT_EQ(executableSlots(1), std::vector<ExeSlot>{});
  EXPECT_EQ(executableSlots(2), std::vector<ExeSlot>{ExeSlot::SoundBank});
  EXPECT_EQ(executableSlots(3), std::vector<ExeSlot>{ExeSlot::SoundBank});
  for (const int row : {4, 5, 6, 7})
    EXPECT_EQ(executableSlots(row), (std::vector<ExeSlot>{ExeSlot::AudioHeader, ExeSlot::AudioDictionary})) << row;
  EXPECT_EQ(executableSlots(43), std::vector<ExeSlot>{});
  EXPECT_EQ(executableSlots(99), std::vector<ExeSlot>{});
}

}  // namespace
