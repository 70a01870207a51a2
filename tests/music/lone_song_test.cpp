#include "music/lone_song.h"

#include <gtest/gtest.h>

#include "exchange/cosmo_format.h"
#include "fixtures.h"
#include "fixtures_audiot.h"
#include "fixtures_games.h"
#include "music/imf_song.h"

namespace {

TEST(LoneSong, OnlySongsLookLikeSongs) {
  const Bytes records = shortSongRecords(10, 30);
  const Bytes noKeyOn = records.substr(0, 6 * 4) + records.substr(0, 6 * 4);  // set-up writes only
  Bytes badRegister = records;
  badRegister[4 * 3] = '\x09';  // no OPL2 register
  Bytes register0WithValue = records;
  register0WithValue[4 * 7] = '\0';
  register0WithValue[4 * 7 + 1] = '\x05';
  const struct {
    const char* what;
    Bytes data;
    bool song;
  } cases[] = {
      {"type 0", records, true},
      {"type 1", withSongLength(records), true},
      {"type 1 with the editor's tag block", withSongLength(records, songTagBytes({"Name", "Comment"})), true},
      {"type 1 with Wolfenstein's tag", wolfSongChunk(records, "WONDERIN"), true},
      {"the fewest records", shortSongRecords(1, 30).substr(0, 4 * kMinLoneSongRecords), true},
      {"one record fewer", shortSongRecords(1, 30).substr(0, 4 * (kMinLoneSongRecords - 1)), false},
      {"type 0 not starting with the empty record", records.substr(4), false},
      {"type 0 cut inside a record", records.substr(0, records.size() - 1), false},
      {"type 1 with 87 bytes after the records", withSongLength(records, Bytes(87, '\0')), false},
      {"type 1 whose length counts a partial record", withSongLength(records.substr(0, records.size() - 2)), false},
      {"a register an OPL2 does not have", badRegister, false},
      {"the empty register with a value", register0WithValue, false},
      {"no note keyed on", noKeyOn, false},
      {"Wolfenstein stub", wolfSongTag(0, "PACMAN"), false},
      {"SND bank of 63 records", buildKeen1ShapedSnd(), false},
      {"SND bank of 24 records", buildCosmoShapedSnd(), false},
      {"AUDIOT without dictionary", buildWolfensteinAudio().data, false},
      {"AUDIOT of sound pairs", buildDukeNukem2Audio().data, false},
      {"AUDIOT with dictionary", buildKeen4Demo().data, false},
      {"COSMO archive", buildCosmoArchive({{"MHAPPY.MNI", records}}), false},
      {"empty", "", false},
  };
  for (const auto& c : cases) EXPECT_EQ(looksLikeImfSong(c.data), c.song) << c.what;
}

}  // namespace
