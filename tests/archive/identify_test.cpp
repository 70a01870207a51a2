// Identification by content where the extension misleads: AUDIOT data under
// the extensions that also name Keen 1-3 type games.
#include "archive/identify.h"

#include <gtest/gtest.h>

#include "exchange/cosmo_format.h"
#include "fixtures.h"
#include "fixtures_audiot.h"
#include "fixtures_games.h"
#include "support/program_run.h"

namespace {

// Every kind of file the program reads, made by our own code.
struct Fixture {
  const char* what;
  Bytes bytes;
  bool sndBank;
};

std::vector<Fixture> everyKindOfFile() {
  Bytes renamedBank = buildCosmoShapedSnd();
  renamedBank.replace(0, 4, "ABC!");  // the signature changed, the length field still right
  Bytes cutBank = buildKeen1ShapedSnd();
  cutBank.replace(0, 4, "ABC!");
  cutBank.resize(cutBank.size() - 1);  // neither signature nor its own length
  return {
      {"SND bank of 63 records", buildKeen1ShapedSnd(), true},
      {"SND bank of 24 records", buildCosmoShapedSnd(), true},
      {"SPK signature", Bytes("SPK\0", 4) + buildCosmoShapedSnd().substr(4), true},
      {"SND bank without its signature", renamedBank, true},
      {"damaged bank: no signature, wrong length", cutBank, false},
      {"AUDIOT without dictionary (Wolfenstein)", buildWolfensteinAudio().data, false},
      {"AUDIOT of sound pairs (Duke Nukem II)", buildDukeNukem2Audio().data, false},
      {"AUDIOT with dictionary (Keen 4)", buildKeen4Demo().data, false},
      {"COSMO archive", buildCosmoArchive({{"SOUNDS.MNI", buildCosmoShapedSnd()}, {"MZERO.MNI", "song"}}), false},
      {"type-0 song", shortSongRecords(10, 30), false},
      {"type-1 song", withSongLength(shortSongRecords(10, 30)), false},
      {"Wolfenstein stub", wolfSongTag(0, "PACMAN"), false},
  };
}

TEST(SndBank, OnlyBanksAreTakenForBanks) {
  for (const Fixture& f : everyKindOfFile()) EXPECT_EQ(isSndBank(f.bytes), f.sndBank) << f.what;
}

TEST(IdentifyByContent, AudiotDataUnderAKeen13ExtensionWithItsHeaderBeside) {
  const Bytes wolf = buildWolfensteinAudio().data;
  const Bytes duke = buildDukeNukem2Audio().data;
  const Bytes savedWolf = wolf + bytesOf({43, 2}) + "MoZa";
  struct Case {
    const char* what;
    Bytes content;
    std::string extension;
    bool headerBeside;
    int gameIndex;
    ArchiveType type;
    bool twin;
    const char* exeName;
    int64_t headerEnd = -1;  // the largest offset of the AUDIOHED beside; -1 unread
    const char* name = "AUDIOT";  // the file's name before the extension
  };
  using enum ArchiveType;
  const Case cases[] = {
      {"Wolfenstein shareware", wolf, ".WL1", true, 43, AudioHuffman, true, "WOLF3D.EXE"},
      {"in lower case", wolf, ".wl1", true, 43, AudioHuffman, true, "WOLF3D.EXE"},
      {"the second STRYKER row", wolf, ".WL2", true, 43, AudioHuffman, true, "WOLF3D.EXE"},
      {"Duke Nukem II", duke, ".MNI", true, 21, AudioHuffman, true, "NUKEM2.EXE"},
      {"Duke Nukem II in lower case", duke, ".mni", true, 21, AudioHuffman, true, "NUKEM2.EXE"},
      {"no AUDIOHED beside: the Keen 1-3 row as before", wolf, ".WL1", false, 41, Snd, false, "STRYKER.EXE"},
      {"lower case without AUDIOHED: content as before", wolf, ".wl1", false, 34, AudioPlain, false,
       "BMENACE1.EXE"},
      {"Cosmo's SND bank beside an AUDIOHED", buildCosmoShapedSnd(), ".MNI", true, 12, Snd, false, "COSMO1.EXE"},
      {"an SND bank in lower case beside an AUDIOHED", buildCosmoShapedSnd(), ".mni", true, 1, Snd, false,
       "KEEN1.EXE"},
      {"a saved file's trailer decides first", savedWolf, ".WL1", true, 43, AudioPlain, false, "WOLF3D.EXE"},
      {"rows of the AUDIOT family keep their row", buildKeen4Demo().data, ".CK4", true, 4, AudioHuffman, false,
       "KEEN4E.EXE"},
      {"a Keen 1-3 row without another game", wolf, ".CK1", true, 1, Snd, false, "KEEN1.EXE"},
      {"a header that describes the data", wolf, ".WL1", true, 43, AudioHuffman, true, "WOLF3D.EXE",
       static_cast<int64_t>(wolf.size())},
      {"Duke Nukem II's header, 8 bytes short", duke, ".MNI", true, 21, AudioHuffman, true, "NUKEM2.EXE",
       static_cast<int64_t>(duke.size()) - 8},
      // Another file of the folder that shares the extension is not the data.
      {"a header of longer data", duke, ".MNI", true, 12, Snd, false, "COSMO1.EXE",
       static_cast<int64_t>(duke.size()) + 1, "LEVEL1"},
      {"a header of shorter data", wolf, ".WL1", true, 41, Snd, false, "STRYKER.EXE",
       static_cast<int64_t>(wolf.size()) - 17, "OTHER"},
      // The data file's own name: its header out of step is for the loader to say.
      {"AUDIOT with a header out of step", wolf, ".WL1", true, 43, AudioHuffman, true, "WOLF3D.EXE",
       static_cast<int64_t>(wolf.size()) - 24},
      {"audio in lower case, header out of step", duke, ".mni", true, 21, AudioHuffman, true, "NUKEM2.EXE",
       static_cast<int64_t>(duke.size()) + 1, "audio"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FilesBeside beside;
    beside.audioHeader = c.headerBeside;
    beside.audioHeaderEnd = c.headerEnd;
    const GameIdentity id = identifyGame(c.content, c.name + c.extension, c.extension, beside);
    EXPECT_EQ(id.gameIndex, c.gameIndex);
    EXPECT_EQ(id.archiveType, c.type);
    EXPECT_EQ(id.audiotTwin, c.twin);
    EXPECT_EQ(id.exeName, c.exeName);
  }
}

}  // namespace

namespace {

// Song records as a Cosmo M*.MNI holds them: type 0, from 00 00 00 00 on.
Bytes bareSong() {
  Bytes r(4, '\0');
  for (int i = 0; i < 10; ++i) r += Bytes{char(0xB0), char(i % 2 ? 0x31 : 0x11), char(20), char(0)};
  return r;
}

TEST(FileRun, TheRunANameOrASongsContentStarts) {
  const FilesBeside nothing, header{false, true}, otherHeader{false, true, 100000};
  const struct {
    const char* target;
    Bytes content;
    FilesBeside beside;
    FileRun run;
  } cases[] = {
      {"LIST.TXT", "", nothing, FileRun::ListRebuild},
      {"OLDLIST.TXT", "", nothing, FileRun::ListRebuild},
      {"NOTES.TXT", "", nothing, FileRun::CosmoPack},
      {"COSMO1.VOL.TXT", "", nothing, FileRun::CosmoPack},
      {"COSMO2.STN", "", nothing, FileRun::CosmoUnpack},
      {"NUKEM2.CMP", "", nothing, FileRun::CosmoUnpack},
      {"VOLUME1A.MS", "", nothing, FileRun::CosmoUnpack},
      {"OTHER.VOL", "", nothing, FileRun::SoundFile},
      {"SOUND003.BMP", "", nothing, FileRun::SingleSound},
      {"SOUND003.WAV", "", nothing, FileRun::SingleSound},
      {"KEEN1.EXE", "", nothing, FileRun::Executable},
      {"SONG.IMF", "", nothing, FileRun::LoneSong},
      {"song.wlf", "", nothing, FileRun::LoneSong},  // a line of OMBRELIX.TXT as written
      {"MHAPPY.MNI", bareSong(), nothing, FileRun::LoneSong},
      {"MHAPPY.MNI", bareSong(), header, FileRun::SoundFile},  // AUDIOT data with its header
      {"MHAPPY.MNI", bareSong(), otherHeader, FileRun::LoneSong},  // the header of other data
      {"MHAPPY.MNI", bareSong() + Bytes{char(12), char(2)} + "MoZa", nothing, FileRun::SoundFile},
      {"AUDIO.CK4", "", nothing, FileRun::SoundFile},
  };
  for (const auto& c : cases) {
    const std::string target = c.target;
    EXPECT_EQ(fileRunOf(target, target.substr(target.size() - 4), c.content, c.beside), c.run) << c.target;
  }
}

}  // namespace
