#include <gtest/gtest.h>

#include "app/save_archive.h"
#include "app/workspace.h"
#include "archive/audio_formats.h"
#include "platform/files.h"
#include "support/program_run.h"

namespace {

TEST(PatchScript, KeenFourWithOneSongAdded) {
  const Bytes expected =
      "%ext CK4\r\n"
      "\r\n"
      "#Patch the sound files:\r\n"
      "%patchfile $20DF0 AUDIOHED.CK4\t#Audio header\r\n"
      "%patchfile $354F6 AUDIODCT.CK4\t#Audio dictionary\r\n"
      "\r\n"
      "#Change number of songs:\r\n"
      "%patch $8CEF $009BW #1 extra songs\r\n"
      "%patch $8C75 $C893W\r\n"
      "%patch $8C83 $C893W\r\n"
      "%patch $8D83 $C893W\r\n"
      "\r\n"
      "%end\r\n";
  EXPECT_EQ(buildPatchScript(4, SoundForm::Byte, 155, "AUDIOT", ".CK4"), expected);
}

TEST(PatchScript, SongBlockVariants) {
  const struct {
    const char* what;
    int row;
    int32_t firstSong;
    Bytes songBlock;
  } cases[] = {
      {"same first song: no block", 4, 156, ""},
      {"two songs removed", 5, 194,
       "#Change number of songs:\r\n%patch $8C61 $00C2W #-2 extra songs\r\n"
       "%patch $8BF1 $BF49W\r\n%patch $8BFE $BF49W\r\n%patch $8CF5 $BF49W\r\n"},
      {"row 6 places, first song past 255 cut to two digits", 6, 0x1A5,
       "#Change number of songs:\r\n%patch $8AC9 $00A5W #-241 extra songs\r\n"
       "%patch $8A59 $CC35W\r\n%patch $8A67 $CC35W\r\n%patch $8B5D $CC35W\r\n"},
      {"small first song keeps one digit", 4, 5,
       "#Change number of songs:\r\n%patch $8CEF $005W #151 extra songs\r\n"
       "%patch $8C75 $C767W\r\n%patch $8C83 $C767W\r\n%patch $8D83 $C767W\r\n"},
      {"a game without a first song gets no block", 37, 10, ""},
  };
  for (const auto& c : cases) {
    const Bytes script = buildPatchScript(c.row, SoundForm::Byte, c.firstSong, "AUDIOT", ".CK4");
    const size_t from = script.find("dictionary\r\n\r\n") + 14;
    ASSERT_NE(from, Bytes::npos + 14) << c.what;
    EXPECT_EQ(script.substr(from), c.songBlock + "\r\n%end\r\n") << c.what;
  }
}

TEST(PatchScript, KeenOneToThreeNamesTheSavedFile) {
  EXPECT_EQ(buildPatchScript(2, SoundForm::Word, kNoSongs, "SOUNDS", ".CK2"),
            "%ext CK2\r\n\r\n#Patch the sound files:\r\n%patchfile $12730 SOUNDS.CK2\t#New sound data\r\n"
            "\r\n\r\n%end\r\n");
}

TEST(PatchScript, WrittenOnlyWhenWantedAndNeverOverwritten) {
  ScratchFolder dir;
  Workspace ws;
  ws.file.folder = dir.path() + "/";
  ws.file.extension = ".CK4";
  ws.file.soundForm = SoundForm::Byte;
  ws.archive.firstSong = 156;
  const struct {
    int row;
    ArchiveType type;
    bool wanted;
  } cases[] = {{4, ArchiveType::AudioHuffman, true},     {4, ArchiveType::AudioPassThrough, true},
               {4, ArchiveType::AudioPlain, false},      {2, ArchiveType::Snd, true},
               {1, ArchiveType::Snd, false},             {34, ArchiveType::AudioPlain, false}};
  for (const auto& c : cases) {
    ws.file.gameIndex = static_cast<int16_t>(c.row);
    ws.file.archiveType = c.type;
    EXPECT_EQ(patchScriptWanted(ws.file.archiveType, ws.file.gameIndex, fileExists(ws.file.folder + "PATCH.TXT")),
              c.wanted) << c.row << " " << static_cast<int>(c.type);
  }
  ws.file.gameIndex = 4;
  ws.file.archiveType = ArchiveType::AudioHuffman;
  writePatchScript(ws.console, ws.file, ws.archive, "AUDIOT");
  EXPECT_EQ(dir.read("PATCH.TXT"), buildPatchScript(4, SoundForm::Byte, 156, "AUDIOT", ".CK4"));
  dir.write("PATCH.TXT", "mine");
  EXPECT_FALSE(patchScriptWanted(ws.file.archiveType, ws.file.gameIndex, fileExists(ws.file.folder + "PATCH.TXT")));
  writePatchScript(ws.console, ws.file, ws.archive, "AUDIOT");
  EXPECT_EQ(dir.read("PATCH.TXT"), "mine");
}

}  // namespace
