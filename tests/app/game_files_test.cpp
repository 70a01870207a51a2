// The files the games ship, opened as a user opens them: AUDIOT data under
// the extensions that also name Keen 1-3 type games, songs under names that
// do not say so, and the songs and names of the games' own layouts.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>

#include "archive/audio_formats.h"
#include "fixtures.h"
#include "fixtures_audiot.h"
#include "fixtures_games.h"
#include "fixtures_lzexe.h"
#include "music/imf_song.h"
#include "music/wolf_song_chunk.h"
#include "support/program_run.h"

namespace {

// The screen's text with one row left out (the row that names the file).
std::string textWithout(const ScreenDump& d, size_t row, size_t otherRow = SIZE_MAX) {
  std::string s;
  for (size_t i = 0; i < d.rows.size(); ++i)
    if (i != row && i != otherRow) s += d.rows[i] + "\n";
  return s;
}

bool hasText(const ScreenDump& d, const std::string& text) { return d.text().find(text) != std::string::npos; }

// The row of the list that starts with the entry's index, empty when it is not shown.
std::string entryRow(const ScreenDump& d, int index) {
  std::string number = std::to_string(index);
  number = "│ " + std::string(3 - number.size(), ' ') + number + "│";
  for (const std::string& row : d.rows)
    if (startsWith(row, number)) return row;
  return {};
}

// Opens the data file `dataName` with its header `headName` (and any other
// files) and runs the keys; a lower-case name is given through OMBRELIX.TXT,
// as the command line is read in upper case.
RunResult openWith(const ScratchFolder& dir, const std::string& dataName, const std::string& keys) {
  if (dataName != upperCase(dataName)) {
    dir.write("OMBRELIX.TXT", dataName + "\r\n");
    return dir.run({}, keys);
  }
  return dir.run({dataName}, keys);
}

const std::string kWolfCounts = "PC Sounds: 87    Adlib Sounds: 87   IMF songs: 27    Total sounds: 288";
const std::string kDukeCounts = "PC Sounds: 34    Adlib Sounds: 34   IMF songs: 0    Total sounds: 102";

TEST(GameFiles, AudiotUnderAKeen13ExtensionOpensAsUnderItsUsualName) {
  struct Case {
    const char* what;
    AudiotFiles files;
    std::string data, header;  // the names it opens under
    std::string usualData, usualHeader;  // the names it opens under today, empty when there are none
    std::string counts;
  };
  const Case cases[] = {
      {"Wolfenstein shareware", buildWolfensteinAudio(20), "AUDIOT.WL1", "AUDIOHED.WL1", "AUDIOT.WL6", "AUDIOHED.WL6",
       kWolfCounts},
      {"in lower case", buildWolfensteinAudio(20), "audiot.wl1", "audiohed.wl1", "AUDIOT.WL6", "AUDIOHED.WL6",
       kWolfCounts},
      {"the .WL2 extension", buildWolfensteinAudio(20), "AUDIOT.WL2", "AUDIOHED.WL2", "AUDIOT.WL6", "AUDIOHED.WL6",
       kWolfCounts},
      {"Duke Nukem II", buildDukeNukem2Audio(), "AUDIOT.MNI", "AUDIOHED.MNI", "", "", kDukeCounts},
      // Bytes past the header's end: the data file's own name still makes it AUDIOT data.
      {"a header out of step with its data",
       [] {
         AudiotFiles f = buildWolfensteinAudio(20);
         f.data += Bytes(24, '\0');
         return f;
       }(),
       "AUDIOT.WL1", "AUDIOHED.WL1", "AUDIOT.WL6", "AUDIOHED.WL6", kWolfCounts},
      {"Duke Nukem II in lower case", buildDukeNukem2Audio(), "audiot.mni", "audiohed.mni", "AUDIOT.MNI",
       "AUDIOHED.MNI", kDukeCounts},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchFolder dir;
    dir.write(c.data, c.files.data);
    dir.write(c.header, c.files.header);
    dir.write("SOUNDS.MNI", buildCosmoShapedSnd());  // an SND bank of the same extension beside it
    const RunResult r = openWith(dir, c.data, "End\nEsc\n");
    ASSERT_EQ(r.exitStatus, 0) << r.stdErr;
    ASSERT_EQ(r.screens.size(), 2u);
    EXPECT_TRUE(hasText(r.screens[0], c.counts)) << r.screens[0].text();
    if (c.usualData.empty()) continue;
    ScratchFolder usual;
    usual.write(c.usualData, c.files.data);
    usual.write(c.usualHeader, c.files.header);
    const RunResult u = usual.run({c.usualData}, "End\nEsc\n");
    ASSERT_EQ(u.screens.size(), 2u);
    for (size_t s = 0; s < 2; ++s) EXPECT_EQ(textWithout(r.screens[s], 1), textWithout(u.screens[s], 1)) << s;
  }
}

TEST(GameFiles, SndBanksOfTheSameExtensionsStillOpenAsBanks) {
  ScratchFolder dir;
  const AudiotFiles duke = buildDukeNukem2Audio();
  dir.write("AUDIOHED.MNI", duke.header);
  dir.write("SOUNDS.MNI", buildCosmoShapedSnd());
  dir.write("SOUNDS.WL1", buildKeen1ShapedSnd());
  dir.write("AUDIOHED.WL1", buildWolfensteinAudio().header);
  for (const char* bank : {"SOUNDS.MNI", "SOUNDS.WL1"}) {
    const RunResult r = dir.run({bank}, "Esc\n");
    ASSERT_EQ(r.exitStatus, 0) << r.stdErr;
    EXPECT_TRUE(hasText(r.screens[0], "Adlib Sounds: --")) << bank << "\n" << r.screens[0].text();
  }
}

TEST(GameFiles, SavedDataReopensAsTheSameGameWithoutItsExecutable) {
  struct Case {
    const char* what;
    AudiotFiles files;
    std::string data, header;
    int row;
    size_t chunks;
  };
  const Case cases[] = {
      {"Wolfenstein", buildWolfensteinAudio(), "AUDIOT.WL1", "AUDIOHED.WL1", 43, 288},
      {"Wolfenstein shareware", buildWolfenstein1Audio(), "AUDIOT.WL1", "AUDIOHED.WL1", 43, 288},
      {"Duke Nukem II", buildDukeNukem2Audio(), "AUDIOT.MNI", "AUDIOHED.MNI", 21, 102},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchFolder dir;
    dir.write(c.data, c.files.data);
    dir.write(c.header, c.files.header);
    const RunResult before = dir.run({c.data}, "End\nQ\nEsc\n");
    ASSERT_EQ(before.exitStatus, 0) << before.stdErr;
    const Bytes saved = dir.read(c.data);
    EXPECT_EQ(lastChars(saved, 6), bytesOf({c.row, 2}) + "MoZa");
    // The same bytes back, the trailer aside: empty chunks stay empty, the
    // marks past the chunks and the closing offset stay where they were.
    EXPECT_TRUE(dropLast(saved, 6) == c.files.data);
    EXPECT_TRUE(dir.read(c.header) == c.files.header);
    EXPECT_EQ(dir.read(c.header).size(), 4 * (c.chunks + 1));
    EXPECT_FALSE(dir.exists("AUDIODCT" + lastChars(c.data, 4)));  // saved uncompressed, no dictionary
    EXPECT_FALSE(dir.exists("PATCH.TXT"));
    const RunResult after = dir.run({c.data}, "End\nEsc\n");
    ASSERT_EQ(after.exitStatus, 0) << after.stdErr;
    ASSERT_EQ(after.screens.size(), 2u);
    EXPECT_EQ(after.screens[0].text(), before.screens[0].text());
    EXPECT_EQ(after.screens[1].text(), before.screens[1].text());
  }
}

TEST(GameFiles, BanksOpenedAndQuicksavedComeBackByteForByte) {
  // Keen 1's 22 placeholder records keep their own D0 07 FF FF and flag 1;
  // Cosmo's bank keeps the 50 at offset 8.
  const struct {
    const char* what;
    const char* name;
    Bytes bank;
  } cases[] = {{"Keen 1", "SOUNDS.CK1", buildKeen1ShapedSnd()}, {"Cosmo", "SOUNDS.MNI", buildCosmoShapedSnd()}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchFolder dir;
    dir.write(c.name, c.bank);
    const RunResult r = dir.run({c.name}, "Q\nEsc\n");
    ASSERT_EQ(r.exitStatus, 0) << r.stdErr;
    EXPECT_EQ(dir.read(c.name).size(), c.bank.size());
    EXPECT_TRUE(dir.read(c.name) == c.bank);
  }
}

// Whether any screen of the run shows the text (rows joined as they flow).
bool anyScreenShows(const RunResult& r, const std::string& text) {
  for (const ScreenDump& d : r.screens)
    if (d.flowing().find(text) != std::string::npos) return true;
  return r.exitScreen.flowing().find(text) != std::string::npos;
}

// Every file of the folder with its bytes, to see that nothing was written.
std::map<std::string, Bytes> folderBytes(const ScratchFolder& dir) {
  std::map<std::string, Bytes> files;
  for (const std::string& name : folderEntries(dir.path()))
    if (!startsWith(name, ".")) files[name] = dir.read(name);  // the test run's own files begin with "."
  return files;
}

// An AUDIOHED that cuts `data` into chunks of `size` bytes.
Bytes headerCutting(const Bytes& data, size_t size) {
  Bytes header;
  for (size_t at = 0; at < data.size(); at += size) appendU32(header, static_cast<uint32_t>(at));
  appendU32(header, static_cast<uint32_t>(data.size()));
  return header;
}

TEST(GameFiles, DataOfAnotherLayoutIsRefusedAndNothingIsWritten) {
  const AudiotFiles keen4 = buildKeen4ShapedAudio();
  const Bytes keen1 = buildKeen1ShapedSnd();
  const struct {
    const char* what;
    Bytes data, header;
    std::string message;
  } cases[] = {
      // Bio Menace's rows read their data uncompressed.
      {"compressed data read as uncompressed", keen4.data, keen4.header,
       "AUDIOT.BM1 does not read as uncompressed sound data: 109 of 110 chunks are shorter than their lengths say"},
      {"an SND bank read as AUDIOT data", keen1, headerCutting(keen1, 40),
       "AUDIOT.BM1 does not read as uncompressed sound data: "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    for (const char* keys : {"Q\nEsc\n", "S\nEsc\n", "x\n"}) {
      ScratchFolder dir;
      dir.write("AUDIOT.BM1", c.data);
      dir.write("AUDIOHED.BM1", c.header);
      const auto before = folderBytes(dir);
      const RunResult r = dir.run({"AUDIOT.BM1"}, keys);
      EXPECT_EQ(r.exitStatus, 1) << r.stdErr;
      EXPECT_TRUE(anyScreenShows(r, c.message)) << r.last().flowing();
      EXPECT_TRUE(folderBytes(dir) == before) << keys;
    }
    ScratchFolder dir;
    dir.write("AUDIOT.BM1", c.data);
    dir.write("AUDIOHED.BM1", c.header);
    const BatchRunResult b = dir.runBatch({"info", dir.file("AUDIOT.BM1")});
    EXPECT_EQ(b.exitStatus, 1);
    EXPECT_NE(b.stdErr.find(c.message), std::string::npos) << b.stdErr;
    EXPECT_EQ(b.stdOut, "");
  }
}

TEST(GameFiles, AFewDamagedChunksOpenAndTheSaveAsksFirst) {
  // Wolfenstein's layout with one PC speaker sound whose length runs past its chunk.
  std::vector<Bytes> chunks = wolfensteinChunks();
  putU32(chunks[5], 0, 5000);
  const AudiotFiles f = buildPlainAudio(chunks);
  for (const bool yes : {false, true}) {
    SCOPED_TRACE(yes ? "saved" : "not saved");
    ScratchFolder dir;
    dir.write("AUDIOT.WL1", f.data);
    dir.write("AUDIOHED.WL1", f.header);
    const RunResult r = dir.run({"AUDIOT.WL1"}, std::string("Q\n> ") + (yes ? "y" : "n") + "\nEsc\n");
    ASSERT_EQ(r.exitStatus, 0) << r.stdErr;
    EXPECT_TRUE(anyScreenShows(r, "AUDIOT.WL1 has 1 chunk that did not read right; they are saved as they were read. "
                                  "Save anyway? (y/n)"));
    EXPECT_EQ(endsWith(dir.read("AUDIOT.WL1"), "MoZa"), yes);
  }
}

TEST(GameFiles, CatacombAbyssOpensCompressedWithItsExecutablesTables) {
  const AudiotFiles abyss = buildCatacombAbyssAudio();
  MzProgram program;
  program.image = buildFixtureExecutable(abyss.header, abyss.dictionary, 46);
  const Bytes exe = packLzexe(buildMzExecutable(program), LzexeVersion::V091);
  {
    ScratchFolder dir;
    dir.write("AUDIO.ABS", abyss.data);
    dir.write("CATABYSS.EXE", exe);
    const RunResult r = dir.run({"AUDIO.ABS"}, "End\nEsc\n");
    ASSERT_EQ(r.exitStatus, 0) << r.stdErr;
    EXPECT_TRUE(hasText(r.screens[0], "PC Sounds: 34    Adlib Sounds: 34   IMF songs: 1    Total sounds: 103"))
        << r.screens[0].text();
    const BatchRunResult info = dir.runBatch({"info", dir.file("AUDIO.ABS")});
    ASSERT_EQ(info.exitStatus, 0) << info.stdErr;
    EXPECT_NE(info.stdOut.find("type:    3 (AUDIOT data, Huffman-compressed)"), std::string::npos) << info.stdOut;
    EXPECT_NE(info.stdOut.find("game:    46 CATABYSS (.ABS)"), std::string::npos) << info.stdOut;
    // The song decodes whole: its length word and records, as they were coded.
    const Bytes song = withSongLength(shortSongRecords(30, 40));
    EXPECT_NE(info.stdOut.find("  102 song     "), std::string::npos) << info.stdOut;
    EXPECT_NE(info.stdOut.find(" " + std::to_string(song.size()) + "\n"), std::string::npos) << info.stdOut;
  }
  // Without the executable nothing can be read, and nothing is written.
  ScratchFolder dir;
  dir.write("AUDIO.ABS", abyss.data);
  const RunResult r = dir.run({"AUDIO.ABS"}, "> \nEsc\n");
  EXPECT_EQ(r.exitStatus, 1);
  EXPECT_TRUE(anyScreenShows(r, "Cannot find CATABYSS.EXE"));
  EXPECT_EQ(folderBytes(dir).size(), 1u);
}

TEST(GameFiles, NamesAreDrawnAsGlyphsAndMoveNothing) {
  // Names holding every byte from 1 to 31 and 127 (a zero byte ends a name),
  // against the same bank with plain names of the same lengths.
  std::string bytes;
  for (int b = 1; b < 32; ++b) bytes.push_back(static_cast<char>(b));
  bytes.push_back('\x7F');
  Bytes odd = buildKeen1ShapedSnd(), plain = odd;
  for (int i = 0; i < 3; ++i) {
    const Bytes name = bytes.substr(static_cast<size_t>(11 * i), 11);
    odd.replace(16 + 16 * static_cast<size_t>(i) + 4, 12, name + Bytes(12 - name.size(), '\0'));
    plain.replace(16 + 16 * static_cast<size_t>(i) + 4, 12, Bytes(name.size(), 'N') + Bytes(12 - name.size(), '\0'));
  }
  ScratchFolder dir;
  dir.write("ODD.CK1", odd);
  dir.write("PLAIN.CK1", plain);
  const RunResult o = dir.run({"ODD.CK1"}, "Esc\n");
  const RunResult p = dir.run({"PLAIN.CK1"}, "Esc\n");
  ASSERT_EQ(o.screens.size(), 1u);
  ASSERT_EQ(p.screens.size(), 1u);
  const std::vector<std::string>& a = o.screens[0].rows;
  const std::vector<std::string>& b = p.screens[0].rows;
  ASSERT_EQ(a.size(), b.size());
  int differing = 0;
  for (size_t row = 0; row < a.size(); ++row) {
    if (row == 1) continue;  // the file's name
    if (a[row] == b[row]) continue;
    ++differing;
    // Only the name cells of the three rows differ, and they show the glyphs.
    EXPECT_TRUE(a[row].find("☺☻♥♦♣♠•◘○◙♂") != std::string::npos || a[row].find("♀♪♫☼►◄↕‼¶§▬") != std::string::npos ||
                a[row].find("↨↑↓→←∟↔▲▼⌂") != std::string::npos)
        << a[row];
  }
  EXPECT_EQ(differing, 3);
}

TEST(GameFiles, TheGamesOwnFilesAreKeptOnceBesideTheFirstSave) {
  const AudiotFiles wolf = buildWolfensteinAudio();
  const Bytes keen1 = buildKeen1ShapedSnd();
  ScratchFolder dir;
  dir.write("AUDIOT.WL1", wolf.data);
  dir.write("AUDIOHED.WL1", wolf.header);
  dir.write("SOUNDS.CK1", keen1);
  // Two saves, each after a change of the first priority.
  for (const char* file : {"AUDIOT.WL1", "SOUNDS.CK1"}) {
    SCOPED_TRACE(file);
    const RunResult first = dir.run({file}, "Right\nRight\nEnter\n> 7\nQ\nEsc\n");
    ASSERT_EQ(first.exitStatus, 0) << first.stdErr;
    const RunResult second = dir.run({file}, "Right\nRight\nEnter\n> 9\nQ\nEsc\n");
    ASSERT_EQ(second.exitStatus, 0) << second.stdErr;
    EXPECT_TRUE(anyScreenShows(first, "The game's own files were kept as " +
                                          std::string(file == std::string("SOUNDS.CK1")
                                                          ? "SOUNDS.CK1.orig."
                                                          : "AUDIOT.WL1.orig and AUDIOHED.WL1.orig.")));
    EXPECT_FALSE(anyScreenShows(second, "were kept as"));
  }
  EXPECT_TRUE(dir.read("AUDIOT.WL1.orig") == wolf.data);
  EXPECT_TRUE(dir.read("AUDIOHED.WL1.orig") == wolf.header);
  EXPECT_TRUE(dir.read("SOUNDS.CK1.orig") == keen1);
  EXPECT_FALSE(dir.read("SOUNDS.CK1") == keen1);
}

TEST(GameFiles, WolfensteinStubsAreEmptyWhateverTheirTagsHold) {
  ScratchFolder dir;
  const AudiotFiles wolf = buildWolfenstein1Audio();
  dir.write("AUDIOT.WL1", wolf.data);
  dir.write("AUDIOHED.WL1", wolf.header);
  const BatchRunResult info = dir.runBatch({"info", dir.file("AUDIOT.WL1")});
  ASSERT_EQ(info.exitStatus, 0) << info.stdErr;
  // FUNKYOU (276) and TWELFTH (283) break the stubs' tag pattern; ROSTER's
  // real tag has "F" where the others have "IMF".
  for (const char* line : {"  276 song            - \"<EMPTY>\"              88\n",
                           "  283 song            - \"<EMPTY>\"              88\n", "  284 song            - \"ROSTER\""})
    EXPECT_NE(info.stdOut.find(line), std::string::npos) << line << info.stdOut;
  for (const char* index : {"276", "283"}) {
    const BatchRunResult r = dir.runBatch({"render", dir.file("AUDIOT.WL1"), index, dir.file("STUB.WAV")});
    ASSERT_EQ(r.exitStatus, 0) << r.stdErr;
    EXPECT_EQ(dir.read("STUB.WAV").size(), 44u) << index;  // a WAV header and no samples
  }
  // The song editor names a stub after its tag.
  const RunResult r = dir.run({"AUDIOT.WL1"}, "End\nUp\nUp\nUp\nUp\nEnter\nEsc\nEsc\n");
  EXPECT_TRUE(anyScreenShows(r, "Song name:       TWELFTH")) << r.screens.back().text();
}

TEST(GameFiles, CountsInTheRefusalAreShownUnsigned) {
  ScratchFolder dir;
  // No AUDIOHED beside it: the Keen 1-3 loader reads a count of 0x8383, -31869 as signed.
  dir.write("AUDIOT.WL1", Bytes("abcdef") + bytesOf({0x83, 0x83}) + Bytes(40, 'x'));
  const RunResult r = dir.run({"AUDIOT.WL1"}, "x\n");
  ASSERT_EQ(r.exitStatus, 1) << r.stdErr;
  EXPECT_TRUE(hasText(r.last(), "The file lists 33667 sounds; this editor holds at most 399.")) << r.last().text();
}

TEST(GameFiles, SongsUnderOtherNamesOpenInTheSongEditorAtTheirTempo) {
  const Bytes records = shortSongRecords(40, 70);  // 40 x 105 ticks
  struct Case {
    const char* what;
    std::string name;
    Bytes song;
    bool nukem2Beside;
    std::string type, duration;
    bool dukeAudioBeside = false;  // AUDIOT.MNI and its AUDIOHED.MNI in the folder
  };
  const Case cases[] = {
      {"Cosmo's type-0 song", "MHAPPY.MNI", records, false, " 0", "  7 seconds at 560"},
      {"a type-1 song under .MNI", "MTUNE.MNI", withSongLength(records), false, " 1", "  7 seconds at 560"},
      {"Wolfenstein's song", "WONDERIN.WLF", wolfSongChunk(records, "WONDERIN"), false, " 1", "  6 seconds at 700"},
      {"a type-0 song under .WLF", "CORNER.WLF", records, false, " 0", "  6 seconds at 700"},
      {"in lower case", "corner.wlf", records, false, " 0", "  6 seconds at 700"},
      {"beside Duke Nukem II", "ZOLOOP.IMF", records, true, " 0", "  15 seconds at 280"},
      // The header beside is that of AUDIOT.MNI, not of the song; the files
      // unpacked from NUKEM2.CMP make it a Duke Nukem II song.
      {"beside Duke Nukem II's sound data", "MSONG.MNI", records, false, " 0", "  15 seconds at 280", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchFolder dir;
    dir.write(c.name, c.song);
    dir.write("SOUNDS.MNI", buildCosmoShapedSnd());
    if (c.nukem2Beside) dir.write("NUKEM2.EXE", "MZ");
    if (c.dukeAudioBeside) {
      const AudiotFiles duke = buildDukeNukem2Audio();
      dir.write("AUDIOT.MNI", duke.data);
      dir.write("AUDIOHED.MNI", duke.header);
    }
    const RunResult r = openWith(dir, c.name, "Esc\n");
    ASSERT_EQ(r.exitStatus, 0) << r.stdErr;
    ASSERT_EQ(r.screens.size(), 1u);
    const ScreenDump& s = r.screens[0];
    EXPECT_EQ(s.row(1).substr(0, 22), "│ Editing IMF music.");
    EXPECT_TRUE(hasText(s, "Type:            " + c.type)) << s.text();
    EXPECT_TRUE(hasText(s, "Duration:       " + c.duration + " ticks\\second")) << s.text();
    EXPECT_EQ(dir.read(c.name), c.song);  // leaving writes nothing
    // The same bytes under .IMF show the same song.
    ScratchFolder imf;
    imf.write("SONG.IMF", c.song);
    const RunResult i = imf.run({"SONG.IMF"}, "Esc\n");
    ASSERT_EQ(i.screens.size(), 1u);
    // Only the duration and the seconds under the song view follow the tempo.
    size_t scaleRow = 14;
    while (scaleRow < 29 && s.row(scaleRow).substr(0, 4) != " 0s ") ++scaleRow;
    ASSERT_LT(scaleRow, 29u) << s.text();
    EXPECT_EQ(textWithout(s, 3, scaleRow), textWithout(i.screens[0], 3, scaleRow));
  }
}

// Reads chunk `index` of a saved uncompressed AUDIOT file.
Bytes savedChunk(const ScratchFolder& dir, const std::string& data, const std::string& header, int index) {
  const Bytes d = dir.read(data), h = dir.read(header);
  return d.substr(readU32(h, 4 * index), readU32(h, 4 * index + 4) - readU32(h, 4 * index));
}

TEST(GameFiles, WolfensteinSongsShowTheirTagsAndKeepThem) {
  ScratchFolder dir;
  const std::vector<Bytes> chunks = wolfensteinChunks(20);
  const AudiotFiles f = buildPlainAudio(chunks);
  dir.write("AUDIOT.WL1", f.data);
  dir.write("AUDIOHED.WL1", f.header);
  // The last view of the list: songs 17 to 19 and the stubs. Then the editor
  // on the last real song (Esc), on a stub (Esc), and a speed change of the
  // first song; then a quicksave.
  const RunResult r = dir.run({"AUDIOT.WL1"},
                              "End\nUp\nUp\nUp\nUp\nUp\nUp\nUp\nEnter\nEsc\nDown\nEnter\nEsc\n"
                              "Home\nPgDn\nPgDn\nPgDn\nPgDn\nPgDn\nPgDn\nPgDn\nPgDn\nPgDn\nPgDn\nPgDn\nPgDn\nPgDn\n"
                              "PgDn\nPgDn\nPgDn\nPgDn\nPgDn\nPgDn\nPgDn\nPgDn\nPgDn\nPgDn\nPgDn\nPgDn\nPgDn\nDown\n"
                              "Enter\n2\n> 200\nEsc\nQ\nEsc\n");
  ASSERT_EQ(r.exitStatus, 0) << r.stdErr;
  ASSERT_GE(r.screens.size(), 13u);
  const ScreenDump& list = r.screens[1];
  EXPECT_TRUE(startsWith(entryRow(list, 280), "│ 280│ $13│   0│ ULTIMATE     │")) << list.text();
  for (const int stubRow : {281, 287}) EXPECT_NE(entryRow(list, stubRow).find("│ <EMPTY>      │"), std::string::npos);
  const ScreenDump& song = r.screens[9];
  EXPECT_TRUE(hasText(song, "Song name:       ULTIMATE")) << song.text();
  EXPECT_TRUE(hasText(song, "Song comments:   \\sound\\ULTIMATE.IMF")) << song.text();
  const ScreenDump& stub = r.screens[12];
  EXPECT_TRUE(hasText(stub, "Duration:         0 seconds")) << stub.text();
  EXPECT_TRUE(hasText(stub, "Song name:       NAZI_RAP")) << stub.text();

  // Every chunk is saved as it was, but the first song's records, which now
  // have doubled delays, before the same tag.
  for (int i = 0; i < 288; ++i) {
    const Bytes saved = savedChunk(dir, "AUDIOT.WL1", "AUDIOHED.WL1", i);
    if (i == 261) {
      const std::optional<WolfSongChunk> before = parseWolfSongChunk(chunks[261]);
      const std::optional<WolfSongChunk> after = parseWolfSongChunk(saved);
      ASSERT_TRUE(before && after);
      EXPECT_EQ(after->tag, before->tag);
      EXPECT_EQ(after->records, changeSongSpeed(before->records, 200));
    } else if (i < 174 || i >= 260) {
      EXPECT_EQ(saved, chunks[static_cast<size_t>(i)]) << i;
    }
  }
}

TEST(GameFiles, TheGamesNamesShowAndAreWrittenOnlyWhenPasted) {
  ScratchFolder dir;
  const AudiotFiles f = buildCompressedAudio(keen4ShapedChunks());
  dir.write("AUDIO.CK4", f.data);
  dir.write("AUDIOHED.CK4", f.header);
  dir.write("AUDIODCT.CK4", f.dictionary);
  // Row 2 (JUMP): its name copied, pasted on row 3 (POGO); a quicksave.
  const RunResult r = dir.run({"AUDIO.CK4"}, "Down\nDown\nRight\nRight\nC\nDown\nV\nQ\nEnd\nEsc\n");
  ASSERT_EQ(r.exitStatus, 0) << r.stdErr;
  ASSERT_EQ(r.screens.size(), 10u);
  EXPECT_TRUE(startsWith(entryRow(r.screens[0], 2), "│   2│ $2 │   7│ JUMP         │")) << r.screens[0].text();
  EXPECT_TRUE(startsWith(entryRow(r.screens[0], 3), "│   3│ $3 │   8│ LAND         │")) << r.screens[0].text();
  EXPECT_TRUE(startsWith(entryRow(r.screens[7], 3), "│   3│ $3 │   8│ JUMP         │")) << r.screens[7].text();
  EXPECT_TRUE(startsWith(entryRow(r.screens[9], 161), "│ 161│ $5 │   0│ WONDER       │")) << r.screens[9].text();
  SoundArchive saved;
  // Saved coded with the dictionary it was loaded with.
  EXPECT_EQ(dir.read("AUDIODCT.CK4"), f.dictionary);
  parseAudioArchive(dir.read("AUDIO.CK4"), dir.read("AUDIOHED.CK4"), ArchiveType::AudioHuffman,
                    loadHuffmanTables(f.dictionary), saved);
  for (int i = 0; i < 2 * saved.pcCount; ++i) EXPECT_EQ(saved.entries[i].name, i == 3 ? Bytes("JUMP\0", 5) : "") << i;
}

}  // namespace

// The cells of a list row between its bars ("│"): index, P#, priority, name, ...
std::vector<std::string> rowCells(const std::string& row) {
  std::vector<std::string> cells;
  const std::string bar = "│";
  size_t at = row.find(bar);
  while (at != std::string::npos) {
    const size_t next = row.find(bar, at + bar.size());
    if (next == std::string::npos) break;
    cells.push_back(row.substr(at + bar.size(), next - at - bar.size()));
    at = next;
  }
  return cells;
}

TEST(GameFiles, WolfensteinSongStubsShowNoPriority) {
  // 3 songs (rows 261 to 263) and 24 stubs; End shows the last ten rows, all
  // stubs; 24 Ups show rows 258 to 267, the last reserved rows, the songs and
  // the first stubs.
  ScratchFolder dir;
  const AudiotFiles wolf = buildWolfensteinAudio(3);
  dir.write("AUDIOT.WL1", wolf.data);
  dir.write("AUDIOHED.WL1", wolf.header);
  std::string keys = "End\n";
  for (int i = 0; i < 24; ++i) keys += "Up\n";
  keys += "Esc\n";
  const RunResult r = dir.run({"AUDIOT.WL1"}, keys);
  ASSERT_EQ(r.exitStatus, 0) << r.stdErr;
  for (size_t row = 7; row < 17; ++row) {
    const std::vector<std::string> cells = rowCells(r.screens[1].row(row));
    ASSERT_GE(cells.size(), 4u) << r.screens[1].row(row);
    EXPECT_EQ(cells[2], "    ") << r.screens[1].row(row);
  }
  const ScreenDump& above = r.last();
  for (size_t row = 7; row < 17; ++row) {
    const std::vector<std::string> cells = rowCells(above.row(row));
    ASSERT_GE(cells.size(), 4u) << above.row(row);
    EXPECT_EQ(cells[2] == "    ", std::stoi(cells[0]) >= 264) << above.row(row);
  }
}
