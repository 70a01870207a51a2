#include <gtest/gtest.h>

#include "archive/game_table.h"
#include "app/identify.h"
#include "app/workspace.h"
#include "support/program_run.h"

namespace {

struct Case {
  const char* what;
  std::string target;
  std::string extension;
  Bytes content;
  int gameIndex;
  ArchiveType archiveType;
  const char* exeName;
};

Bytes withFirstWord(int32_t first, size_t length) {
  Bytes b(length, 'x');
  b[0] = static_cast<char>(first & 0xFF);
  b[1] = static_cast<char>((first >> 8) & 0xFF);
  b[2] = b[3] = 0;
  return b;
}

TEST(Identify, TableOfCases) {
  using enum ArchiveType;
  const Bytes trailer = Bytes("data") + bytesOf({4, 4}) + "MoZa";
  const Case cases[] = {
      {"extension CK4", "AUDIOT.CK4", ".CK4", "xxxxxxxx", 4, AudioHuffman, "KEEN4E.EXE"},
      {"unaligned UDD starts inside AUDDAV", "SOUND.UDD", ".UDD", "xxxxxxxx", 7, AudioHuffman, "KDREAMS.EXE"},
      {"WL1 reaches the first STRYKER row", "AUDIOT.WL1", ".WL1", "xxxxxxxx", 41, Snd, "STRYKER.EXE"},
      {"SND is the first unsupported row", "X.SND", ".SND", "xxxxxxxx", 15, Unsupported, "CC1.EXE"},
      {"trailer wins over the extension", "SAVED.XYZ", ".XYZ", trailer, 4, AudioPassThrough, "KEEN4E.EXE"},
      {"content SND header", "FOO.ZZZ", ".ZZZ", Bytes("SND\0xxxx", 8), 1, Snd, "KEEN1.EXE"},
      {"content SPK header", "FOO.ZZZ", ".ZZZ", Bytes("SPK\0xxxx", 8), 1, Snd, "KEEN1.EXE"},
      {"content ends FF FF", "FOO.ZZZ", ".ZZZ", Bytes("\x10\0\0\0ab\xFF\xFF", 8), -1, EndsFFFF, "KEEN1.EXE"},
      {"content plausible data", "FOO.ZZZ", ".ZZZ", withFirstWord(500, 1000), 34, AudioPlain, "BMENACE1.EXE"},
      {"content too short for its length", "FOO.ZZZ", ".ZZZ", withFirstWord(950, 1000), -1, ShortData,
       "BMENACE1.EXE"},
      {"lower-case extension matches nothing", "audiot.ck4", ".ck4", withFirstWord(4, 1000), 34, AudioPlain,
       "BMENACE1.EXE"},
      {"trailer game past the table", "X.BIN", ".BIN", Bytes("ab") + bytesOf({60, 2}) + "MoZa", 60, AudioPlain,
       ".EXE"},
  };
  for (const Case& c : cases) {
    Workspace ws;
    ws.file.target = c.target;
    ws.file.extension = c.extension;
    ws.file.fileBytes = c.content;
    identifyGame(ws.file);
    EXPECT_EQ(ws.file.gameIndex, c.gameIndex) << c.what;
    EXPECT_EQ(ws.file.archiveType, c.archiveType) << c.what;
    EXPECT_EQ(ws.file.exeName, c.exeName) << c.what;
  }
}

TEST(Identify, DavFilesLookForDaveGame) {
  ScratchFolder dir;
  Workspace ws;
  ws.file.folder = dir.path() + "/";
  ws.file.target = "AUDIO.DAV";
  ws.file.extension = ".DAV";
  ws.file.fileBytes = "xxxxxxxx";
  identifyGame(ws.file);
  EXPECT_EQ(ws.file.gameIndex, 37);
  EXPECT_EQ(ws.file.exeName, "DAVE.EXE");

  dir.write("DAVEGAME.EXE", "MZ");
  ws.file.gameIndex = 0;
  identifyGame(ws.file);
  EXPECT_EQ(ws.file.gameIndex, 38);
  EXPECT_EQ(ws.file.archiveType, ArchiveType::AudioHuffman);

  // A DAV file without AUDIO in its name is a Keen 1-3 type file of row 8.
  ws.file.target = "SOUNDS.DAV";
  ws.file.gameIndex = 0;
  identifyGame(ws.file);
  EXPECT_EQ(ws.file.gameIndex, 8);
  EXPECT_EQ(ws.file.archiveType, ArchiveType::Snd);
}

TEST(Identify, GameTableRows) {
  EXPECT_EQ(extensionLetters(23), "  8");
  EXPECT_EQ(extensionLetters(44), "END");
  EXPECT_EQ(extensionLetters(45), "");
  EXPECT_STREQ(gameRow(45).name, "WOLF3D");
  EXPECT_EQ(gameRow(5).gameFirstSong, 192);
  EXPECT_EQ(gameRow(37).dictionaryOffset, 169404);
  // Catacomb Abyss follows the rows without letters.
  EXPECT_EQ(extensionLetters(46), "ABS");
  EXPECT_STREQ(gameRow(46).name, "CATABYSS");
  EXPECT_EQ(rowOfLetters("ABS"), 46);
  EXPECT_STREQ(gameRow(47).name, "");
  EXPECT_EQ(gameRow(0).archiveType, ArchiveType::Unknown);
}

TEST(Identify, UnsupportedGameIsRefused) {
  ScratchFolder dir;
  dir.write("X.SND", "whatever content");
  const RunResult r = dir.run({"X.SND"}, "> ok\n");
  ASSERT_EQ(r.exitStatus, 0) << r.stdErr;
  EXPECT_EQ(r.last().row(0), "Not supported yet!");
  EXPECT_EQ(r.last().waitFor, "line 1");
}

}  // namespace
