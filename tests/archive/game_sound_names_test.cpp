#include "archive/game_sound_names.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "archive/audio_formats.h"
#include "fixtures_audiot.h"

namespace {

// An AUDIOT archive as the loader leaves it: `sounds` PC speaker sounds, as
// many AdLib sounds, the reserved slots up to `firstSong`, then `songs` songs.
SoundArchive shaped(int sounds, int firstSong, int songs) {
  SoundArchive a;
  a.pcCount = sounds;
  a.firstSong = firstSong;
  a.songCount = songs;
  a.entryCount = static_cast<int16_t>(firstSong + songs);
  for (int i = firstSong; i < a.entryCount; ++i) a.entries[static_cast<size_t>(i)].data = "song";
  return a;
}

struct Shape {
  int sounds, firstSong, songs;
};

TEST(GameSoundNames, EachGameNamesItsSoundsTwinsAndSongs) {
  struct Case {
    const char* what;
    int row;
    const char* extension;
    Shape shape;
    std::vector<std::pair<int, std::string>> names;  // entry index, expected name
  };
  const Case cases[] = {
      {"Keen 4", 4, ".CK4", {52, 156, 6}, {{2, "JUMP"}, {54, "JUMP"}, {156, "SHADOWS"}, {161, "WONDER"}, {6, ""}}},
      {"Keen 5", 5, ".CK5", {64, 192, 14}, {{5, "MINEEXPLODE"}, {127, "ELEVATORDOOR"}, {205, "FEARSOME"}}},
      {"Keen 6", 6, ".CK6", {60, 180, 9}, {{59, "FLAME"}, {60, "WORLDWALK1"}, {181, "BRERTAR"}, {188, "MAMSNAKE"}}},
      {"Keen Dreams", 7, ".AUD", {28, 84, 0}, {{2, "JUMP"}, {55, "TICK"}, {83, ""}}},
      {"Catacomb 3-D", 32, ".C3D", {30, 90, 1}, {{29, "NOWAY"}, {59, "NOWAY"}, {90, "TOOHOT"}}},
      {"Catacomb Abyss by its letters", 34, ".ABS", {34, 102, 1}, {{33, "TICK"}, {102, "TOOHOT"}}},
      {"Wolfenstein .WL6 on the row content gives", 34, ".WL6", {87, 261, 27},
       {{0, "HITWALL"}, {95, "SCHABBSTHROW"}, {173, "MISSILEHIT"}, {200, ""}, {261, "CORNER"}, {287, "PACMAN"}}},
      {"Wolfenstein 1.4 shareware", 41, ".WL1", {87, 261, 27}, {{8, "SCHABBSTHROW"}, {263, "WARMARCH"}}},
      {"Wolfenstein early shareware", 41, ".WL1", {69, 207, 27}, {{8, "NAZIMISS"}, {77, "NAZIMISS"}, {209, "GETOUT"}}},
      {"Wolfenstein by its row", 43, ".DAT", {87, 261, 27}, {{86, "MISSILEHIT"}}},
      {"Spear of Destiny", 34, ".SOD", {81, 243, 24}, {{1, "MISSILEHIT"}, {266, "XTOWER2"}}},
      {"Bio Menace 1", 34, ".BM1", {42, 126, 18}, {{0, "ROBOTBOUNCE"}, {32, ""}, {143, "THECITY"}}},
      {"saved under another name, the trailer's row", 4, ".DAT", {52, 156, 6}, {{2, "JUMP"}}},
      {"lower-case letters", 0, ".wl6", {87, 261, 27}, {{0, "HITWALL"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const SoundArchive a = shaped(c.shape.sounds, c.shape.firstSong, c.shape.songs);
    const GameSoundNames* table = findGameSoundNames(c.row, c.extension, a);
    ASSERT_NE(table, nullptr);
    for (const auto& [index, name] : c.names) EXPECT_EQ(gameSoundName(table, index, a), name) << "entry " << index;
  }
}

TEST(GameSoundNames, OtherShapesAndGamesGetNoTable) {
  struct Case {
    const char* what;
    int row;
    const char* extension;
    Shape shape;
  };
  const Case cases[] = {
      {"one PC sound fewer", 4, ".CK4", {51, 156, 6}},
      {"one PC sound more", 4, ".CK4", {53, 156, 6}},
      {"first song one chunk later", 4, ".CK4", {52, 157, 5}},
      {"all songs one chunk later", 4, ".CK4", {52, 157, 6}},
      {"one song fewer", 4, ".CK4", {52, 156, 5}},
      {"one song more", 4, ".CK4", {52, 156, 7}},
      {"an added song before the first", 4, ".CK4", {52, 155, 7}},
      {"another game's shape on this game's row", 4, ".CK4", {64, 192, 14}},
      {"this game's shape on another game's row", 5, ".CK5", {52, 156, 6}},
      {"Wolfenstein's shape, unknown game", 0, ".XYZ", {87, 261, 27}},
      {"Wolfenstein's shape with Keen's letters", 0, ".CK4", {87, 261, 27}},
      {"Catacomb Abyss's shape as .C3D", 32, ".C3D", {34, 102, 1}},
      {"early Wolfenstein shape as .WL6", 0, ".WL6", {69, 207, 27}},
      {"a lone IMF file", 4, ".CK4", {1, 3, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(findGameSoundNames(c.row, c.extension, shaped(c.shape.sounds, c.shape.firstSong, c.shape.songs)),
              nullptr);
  }
  SoundArchive sndFile = shaped(63, kNoSongs, 0);
  sndFile.entryCount = 63;
  sndFile.songCount = 0;
  EXPECT_EQ(findGameSoundNames(1, ".CK1", sndFile), nullptr);
}

// Wolfenstein's uncompressed file as loaded: the last PC and AdLib chunks
// carry "!ID!", the digitised slots are empty but for a 4-byte "!ID!" chunk
// before the music, and the songs follow.
TEST(GameSoundNames, LoadedWolfensteinLayoutMatches) {
  std::vector<Bytes> chunks;
  for (int i = 0; i < 87; ++i) chunks.push_back(pcSoundChunk("\x10\x20", 10, i == 86 ? "!ID!" : ""));
  for (int i = 0; i < 87; ++i)
    chunks.push_back(adlibSoundChunk(Bytes(16, '\x01'), 4, "\x30", 10, i == 86 ? "!ID!" : ""));
  for (int i = 0; i < 86; ++i) chunks.push_back({});
  chunks.push_back("!ID!");
  for (int i = 0; i < 27; ++i) chunks.push_back(Bytes("\x08\x00", 2) + Bytes(8, '\x01') + Bytes(88, '\x02'));
  const AudiotFiles files = buildPlainAudio(chunks);
  SoundArchive a;
  parseAudioArchive(files.data, files.header, ArchiveType::AudioPlain, {}, a);
  ASSERT_EQ(a.entryCount, 288);
  ASSERT_EQ(a.firstSong, 261);

  const GameSoundNames* table = findGameSoundNames(34, ".WL6", a);
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(gameSoundName(table, 7, a), "NAZIHITPLAYER");
  EXPECT_EQ(gameSoundName(table, 260, a), "");
  EXPECT_EQ(gameSoundName(table, 275, a), "WONDERIN");
}

// One Keen 5 header ends with an extra offset of 0, which closes one more
// empty chunk that the loader counts as a fifteenth song.
TEST(GameSoundNames, HeaderEndingInZeroStillMatches) {
  std::vector<Bytes> chunks;
  for (int i = 0; i < 64; ++i) chunks.push_back(pcSoundChunk("\x10", 1, ""));
  for (int i = 0; i < 64; ++i) chunks.push_back(adlibSoundChunk(Bytes(16, '\x01'), 4, "\x30", 1, ""));
  for (int i = 0; i < 64; ++i) chunks.push_back({});
  for (int i = 0; i < 14; ++i) chunks.push_back(imfSongChunk(Bytes(8, '\x01'), "", ""));
  AudiotFiles files = buildPlainAudio(chunks);
  appendU32(files.header, 0);
  SoundArchive a;
  parseAudioArchive(files.data, files.header, ArchiveType::AudioPlain, {}, a);
  ASSERT_EQ(a.entryCount, 207);
  ASSERT_EQ(a.songCount, 15);

  const GameSoundNames* table = findGameSoundNames(5, ".CK5", a);
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(gameSoundName(table, 205, a), "FEARSOME");
  EXPECT_EQ(gameSoundName(table, 206, a), "");

  // A fifteenth song with data is another layout.
  a.entries[206].data = "song";
  EXPECT_EQ(findGameSoundNames(5, ".CK5", a), nullptr);
}

TEST(GameSoundNames, NamesFollowTheChunkNumberThroughSongEdits) {
  SoundArchive a = shaped(52, 156, 6);
  const GameSoundNames* table = findGameSoundNames(4, ".CK4", a);
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(gameSoundName(nullptr, 2, a), "");
  EXPECT_EQ(gameSoundName(table, -1, a), "");
  EXPECT_EQ(gameSoundName(table, 162, a), "");

  removeFirstSong(a);
  EXPECT_EQ(gameSoundName(table, 156, a), "");
  EXPECT_EQ(gameSoundName(table, 157, a), "VEGGIES");
  insertSongBeforeFirst(a, "song");
  insertSongBeforeFirst(a, "song");
  EXPECT_EQ(gameSoundName(table, 155, a), "");
  EXPECT_EQ(gameSoundName(table, 156, a), "SHADOWS");
}

TEST(GameSoundNames, EveryNameFitsTheListsNameColumn) {
  for (const GameSoundNames& t : gameSoundNameTables()) {
    SCOPED_TRACE(std::string(t.game));
    std::vector<std::string_view> all(t.sounds.begin(), t.sounds.end());
    all.insert(all.end(), t.music.begin(), t.music.end());
    for (std::string_view name : all) {
      EXPECT_LE(name.size(), 13u) << name;
      for (char ch : name) EXPECT_TRUE((ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9') || ch == '_') << name;
    }
  }
}

}  // namespace
