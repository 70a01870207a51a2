#include "archive/game_table.h"

#include <gtest/gtest.h>

namespace {

TEST(GameTable, SongTempoOfEachRow) {
  // Wolfenstein 3-D (rows 43-45) and its relative Super 3-D Noah's Ark (24)
  // at 700, Duke Nukem II (21) at 280, every other row at 560.
  for (int row = 1; row <= kGameRows; ++row) {
    const std::string name = gameRow(row).name;
    const int expected = name == "WOLF3D" || name == "NOAH3D" ? 700 : name == "NUKEM2" ? 280 : 560;
    EXPECT_EQ(songTempoFor(row), expected) << row << " " << name;
    // A row's own tempo counts whatever lies beside the file.
    EXPECT_EQ(songTempoFor(row, "SONG.WLF", true), expected) << row;
  }
}

TEST(GameTable, SongTempoOfALoneSongFile) {
  struct Case {
    const char* name;
    bool dukeNukem2Beside;
    int tempo;
  } cases[] = {
      {"SONG.IMF", false, 560}, {"SONG.IMF", true, 280}, {"SONG.WLF", false, 700}, {"song.wlf", false, 700},
      {"SONG.WLF", true, 700},  {"WLF", false, 560},     {"", false, 560},         {"SONG.IMF.TXT", true, 280},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(songTempoFor(0, c.name, c.dukeNukem2Beside), c.tempo) << c.name << c.dukeNukem2Beside;
    EXPECT_EQ(songTempoFor(-1, c.name, c.dukeNukem2Beside), c.tempo) << c.name;
    EXPECT_EQ(songTempoFor(kGameRows + 1, c.name, c.dukeNukem2Beside), c.tempo) << c.name;
  }
}

// A .WL6 file is read by content and lands on Bio Menace's row; its songs are
// still Wolfenstein's.
TEST(GameTable, SongTempoOfAnArchiveByItsExtension) {
  const struct {
    int row;
    const char* extension;
    int32_t tempo;
  } cases[] = {{34, ".WL6", 700}, {34, ".wl6", 700}, {43, ".WL1", 700}, {0, ".SOD", 700}, {34, ".BM1", 560},
               {4, ".CK4", 560}, {21, ".MNI", 280}, {0, ".XYZ", 560}};
  for (const auto& c : cases) EXPECT_EQ(archiveSongTempo(c.row, c.extension), c.tempo) << c.row << c.extension;
}

TEST(GameTable, SongFileExtensionByTempo) {
  EXPECT_EQ(songFileExtension(700), ".WLF");
  for (const int tempo : {560, 280, 0}) EXPECT_EQ(songFileExtension(tempo), ".IMF") << tempo;
}

}  // namespace
