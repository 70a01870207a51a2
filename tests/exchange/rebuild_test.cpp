#include <gtest/gtest.h>

#include <algorithm>

#include <cstdlib>
#include <filesystem>

#include "archive/audio_formats.h"
#include "exchange/exchange_formats.h"
#include "fixtures.h"
#include "fixtures_audiot.h"
#include "fixtures_games.h"
#include "support/program_run.h"

namespace {

TEST(ListLines, WhatEachLineGives) {
  struct Case {
    std::string line;
    ListLine::Kind kind;
    double index;
    std::string fileName;
    Bytes name;  // empty: no name given
    double priority;
  } cases[] = {
      {"  3: 'SOUND003.CK4' \"JUMP" + Bytes(1, '\0') + "\" 10 ", ListLine::Kind::Entry, 3, "SOUND003.CK4",
       "JUMP" + Bytes(2, '\0'), 10},
      {"  7: 'A.BMP' -5 ", ListLine::Kind::Entry, 7, "A.BMP", "", -5},
      {" 2.5: 'A.WAV' \"\" 8", ListLine::Kind::Entry, 2, "A.WAV", "", 8},  // halves to even; "" is no name
      {"x: 'A.IMF' ", ListLine::Kind::Entry, 0, "A.IMF", "", 0},
      {"12: 'B' \"it's: 3\" 4", ListLine::Kind::Entry, 12, "B", Bytes("it's: 3") + '\0', 4},
      {"12: 'B' \"open 4", ListLine::Kind::Entry, 12, "B", "", 0},
      {"5: 'ONLY", ListLine::Kind::Entry, 5, "", "", 0},
      {"~IMF music:", ListLine::Kind::Section, 0, "", "", 0},
      {"~", ListLine::Kind::Ignored, 0, "", "", 0},  // shorter than 4
      {"1: A.CK4", ListLine::Kind::Ignored, 0, "", "", 0},
  };
  for (const Case& c : cases) {
    const ListLine l = parseListLine(c.line);
    EXPECT_EQ(l.kind, c.kind) << c.line;
    if (c.kind != ListLine::Kind::Entry) continue;
    EXPECT_EQ(l.index, c.index) << c.line;
    EXPECT_EQ(l.fileName, c.fileName) << c.line;
    EXPECT_EQ(l.hasName, !c.name.empty()) << c.line;
    EXPECT_EQ(l.name, c.name) << c.line;
    EXPECT_EQ(l.priority, c.priority) << c.line;
  }
}

TEST(ListLines, LineFeedsGetCarriageReturns) {
  EXPECT_EQ(repairLineEnds("a\nb\r\nc\n\n"), "a\r\nb\r\nc\r\n\r\n");
  EXPECT_EQ(repairLineEnds("\n"), "\r\n");
  EXPECT_EQ(repairLineEnds("x\ry"), "x\ry");
}

// ---- Whole rebuilds through the program ----

struct Demo {
  ScratchFolder dir;
  Demo() {
    const std::string cmd = std::string(OMBRELIX_MKDEMO) + " " + dir.file("GAME");
    EXPECT_EQ(std::system(cmd.c_str()), 0);
  }
  // Opens GAME\<file> and presses the keys.
  void open(const std::string& file, const std::string& keys) const {
    const RunResult r = dir.run({"GAME\\" + file}, keys);
    EXPECT_EQ(r.exitStatus, 0) << r.stdErr;
  }
};


// Keeps a copy of the saved set in ORIG/ before a rebuild replaces it.
void keepOriginals(const ScratchFolder& dir, const std::string& file, bool keen4) {
  dir.write("ORIG/" + file, dir.read("GAME/" + file));
  if (keen4) dir.write("ORIG/AUDIOHED.CK4", dir.read("GAME/AUDIOHED.CK4"));
}

// The archive a saved file loads as.
void loadSaved(const ScratchFolder& dir, const std::string& prefix, bool keen4, SoundArchive& a) {
  // Saved coded with the demo's own dictionary, which stays beside it.
  if (keen4)
    parseAudioArchive(dir.read(prefix + "AUDIO.CK4"), dir.read(prefix + "AUDIOHED.CK4"), ArchiveType::AudioHuffman,
                      loadHuffmanTables(dir.read("GAME/AUDIODCT.CK4")), a);
  else
    parseSndFile(dir.read(prefix + "SOUNDS.CK1"), a);
}

TEST(RebuildFromList, ExportOfAllComesBackWhole) {
  struct Case {
    std::string file, folder;
    bool keen4;
  } demos[] = {{"AUDIO.CK4", "AUDIO", true}, {"SOUNDS.CK1", "SOUNDS", false}};
  for (const Case& d : demos) {
    for (const char* format : {"R", "W", "B"}) {
      SCOPED_TRACE(d.file + " " + format);
      Demo demo;
      demo.open(d.file, std::string("E\n") + format + "\nEsc\n");
      demo.open(d.file, "Q\nEsc\n");  // the original as this program saves it
      keepOriginals(demo.dir, d.file, d.keen4);
      // The rebuild goes back beside the export folder, over the original after a yes.
      const RunResult r = demo.dir.run({"GAME\\" + d.folder}, "> y\nx\n");
      ASSERT_EQ(r.exitStatus, 0) << r.stdErr;
      EXPECT_EQ(r.exitScreen.row(0), "Importing sounds from GAME\\" + d.folder + "\\LIST.TXT...");
      EXPECT_EQ(r.exitScreen.row(2), "done.");
      SoundArchive a, b;
      loadSaved(demo.dir, "ORIG/", d.keen4, a);
      loadSaved(demo.dir, "GAME/", d.keen4, b);
      EXPECT_EQ(b.entryCount, a.entryCount);
      EXPECT_EQ(b.pcCount, a.pcCount);
      EXPECT_EQ(b.firstSong, a.firstSong);
      EXPECT_EQ(b.songCount, a.songCount);
      const bool bitmap = format[0] == 'B';
      // Raw files and waves carry every byte, bitmaps every byte of a byte-form
      // sound; LISTMORE.DAT the exact names: the saved files are the same.
      if (!bitmap || d.keen4) {
        EXPECT_EQ(demo.dir.read("GAME/" + d.file), demo.dir.read("ORIG/" + d.file));
        if (d.keen4) {
          EXPECT_EQ(demo.dir.read("GAME/AUDIOHED.CK4"), demo.dir.read("ORIG/AUDIOHED.CK4"));
        }
      }
      for (int i = 0; i < a.entryCount; ++i) {
        const SoundEntry &x = a.entries[i], &y = b.entries[i];
        Bytes data = x.data, name = x.name;
        if (bitmap && !d.keen4) data = pcBytesToWords(pcWordsToBytes(data));
        EXPECT_EQ(y.data, data) << i;
        EXPECT_EQ(y.name, name) << i;
        EXPECT_EQ(y.priority, x.priority) << i;
        EXPECT_EQ(y.instrument, x.instrument) << i;
      }
    }
  }
}

TEST(RebuildFromList, WritesBesideTheExportFolderAfterAskingHoweverTheListIsNamed) {
  for (const char* target : {"GAME\\SOUNDS", "game/sounds/list.txt"}) {
    for (const bool replace : {true, false}) {
      const std::string what = std::string(target) + (replace ? ", y" : ", n");
      Demo demo;
      // The export, then one sound fewer in the saved file: the rebuild brings it back.
      demo.open("SOUNDS.CK1", "E\nR\nDel\nEnter\nQ\nEsc\n");
      const Bytes shortened = demo.dir.read("GAME/SOUNDS.CK1");
      const RunResult r = demo.dir.run({target}, replace ? "> y\nx\n" : "> n\nx\n");
      ASSERT_EQ(r.exitStatus, 0) << what << r.stdErr;
      const std::string where = std::filesystem::canonical(demo.dir.file("GAME")).string() + "/";
      const std::string question = "SOUNDS.CK1 is already in " + where + ". Replace it? (y/n)";
      // The question may run over two rows; it breaks between words.
      std::string shown;
      for (const std::string& row : r.exitScreen.rows) shown += row + " ";
      EXPECT_NE(shown.find(question), std::string::npos) << what << "\n" << r.exitScreen.text();
      EXPECT_FALSE(demo.dir.exists("SOUNDS.CK1")) << what;  // never into the current folder
      EXPECT_FALSE(demo.dir.exists("GAME/SOUNDS/SOUNDS.CK1")) << what;
      SoundArchive a;
      EXPECT_EQ(parseSndFile(demo.dir.read("GAME/SOUNDS.CK1"), a), replace ? 12 : 11) << what;
      if (replace) {
        EXPECT_NE(shown.find("Wrote SOUNDS.CK1 into " + where + "."), std::string::npos) << what << "\n" << shown;
      } else {
        EXPECT_EQ(demo.dir.read("GAME/SOUNDS.CK1"), shortened) << what;
        EXPECT_NE(shown.find("Nothing was saved."), std::string::npos) << what;
      }
      EXPECT_NE(shown.find("Press any key."), std::string::npos) << what;
    }
  }
}

// The files of a sound file as the tests write them into GAME/.
struct SoundFileSet {
  std::string what;
  std::vector<std::pair<std::string, Bytes>> files;  // the first is the one opened
  std::vector<std::string> saved;                    // the files a save writes
  bool wordForm = false;
};

std::vector<SoundFileSet> demoAndGameShapedFiles() {
  std::vector<SoundFileSet> sets;
  Demo demo;
  const auto demoFile = [&demo](const std::string& name) { return demo.dir.read("GAME/" + name); };
  sets.push_back({"the demo's SOUNDS.CK1", {{"SOUNDS.CK1", demoFile("SOUNDS.CK1")}}, {"SOUNDS.CK1"}, true});
  sets.push_back({"the demo's AUDIO.CK4",
                  {{"AUDIO.CK4", demoFile("AUDIO.CK4")},
                   {"AUDIOHED.CK4", demoFile("AUDIOHED.CK4")},
                   {"AUDIODCT.CK4", demoFile("AUDIODCT.CK4")}},
                  {"AUDIO.CK4", "AUDIOHED.CK4", "AUDIODCT.CK4"}});
  const AudiotFiles keen4 = buildKeen4ShapedAudio();
  sets.push_back({"Keen 4's shape",
                  {{"AUDIO.CK4", keen4.data}, {"AUDIOHED.CK4", keen4.header}, {"AUDIODCT.CK4", keen4.dictionary}},
                  {"AUDIO.CK4", "AUDIOHED.CK4", "AUDIODCT.CK4"}});
  const AudiotFiles wolf = buildWolfensteinAudio(20);
  sets.push_back({"Wolfenstein's AUDIOT.WL1", {{"AUDIOT.WL1", wolf.data}, {"AUDIOHED.WL1", wolf.header}},
                  {"AUDIOT.WL1", "AUDIOHED.WL1"}});
  const AudiotFiles duke = buildDukeNukem2Audio();
  sets.push_back({"Duke Nukem II's AUDIOT.MNI", {{"AUDIOT.MNI", duke.data}, {"AUDIOHED.MNI", duke.header}},
                  {"AUDIOT.MNI", "AUDIOHED.MNI"}});
  sets.push_back({"Keen 1 with its unnamed slots", {{"SOUNDS.CK1", buildKeen1ShapedSnd()}}, {"SOUNDS.CK1"}, true});
  sets.push_back({"Cosmo's 24 sounds", {{"SOUNDS.MNI", buildCosmoShapedSnd()}}, {"SOUNDS.MNI"}, true});
  const AudiotFiles wolf1 = buildWolfenstein1Audio();
  sets.push_back({"Wolfenstein's shareware AUDIOT.WL1", {{"AUDIOT.WL1", wolf1.data}, {"AUDIOHED.WL1", wolf1.header}},
                  {"AUDIOT.WL1", "AUDIOHED.WL1"}});
  // Banks under names of their own: the rebuild writes them back under those
  // names, and the first bank beside the second stays as it was.
  sets.push_back({"Duke Nukem I's DUKE1.DN1", {{"DUKE1.DN1", buildCosmoShapedSnd()}}, {"DUKE1.DN1"}, true});
  Bytes first = buildCosmoShapedSnd();
  first[16 + 4] = 'Z';
  sets.push_back({"Cosmo's second bank", {{"SOUNDS2.MNI", buildCosmoShapedSnd()}, {"SOUNDS.MNI", first}},
                  {"SOUNDS2.MNI", "SOUNDS.MNI"}, true});
  return sets;
}

TEST(RebuildFromList, EveryDemoAndGameShapedFileComesBackByteForByte) {
  for (const SoundFileSet& set : demoAndGameShapedFiles()) {
    const std::string opened = set.files[0].first;
    const std::string folder = opened.substr(0, opened.find('.'));
    // The file as this program saves it.
    ScratchFolder saved;
    for (const auto& [name, bytes] : set.files) saved.write("GAME/" + name, bytes);
    ASSERT_EQ(saved.run({"GAME\\" + opened}, "Q\nEsc\n").exitStatus, 0);
    // Bitmaps carry a word-form sound only through the conversions of its tones.
    for (const char* format : set.wordForm ? std::vector<const char*>{"R", "W"} : std::vector<const char*>{"R", "W", "B"}) {
      SCOPED_TRACE(set.what + " exported as " + format);
      ScratchFolder dir;
      for (const auto& [name, bytes] : set.files) dir.write("GAME/" + name, bytes);
      ASSERT_EQ(dir.run({"GAME\\" + opened}, std::string("E\n") + format + "\nEsc\n").exitStatus, 0);
      // The rebuild replaces the files in GAME, beside the export folder.
      const RunResult r = dir.run({"GAME\\" + folder}, "> y\nx\n");
      ASSERT_EQ(r.exitStatus, 0) << r.stdErr;
      EXPECT_EQ(r.exitScreen.row(0), "Importing sounds from GAME\\" + folder + "\\LIST.TXT...");
      for (const std::string& name : set.saved) {
        ASSERT_TRUE(dir.exists("GAME/" + name)) << name;
        EXPECT_EQ(dir.read("GAME/" + name), saved.read("GAME/" + name)) << name;
      }
      // No file under another name: the export folder and the kept originals aside.
      std::vector<std::string> names = folderEntries(saved.file("GAME"));
      names.push_back(folder);
      for (const std::string& name : folderEntries(dir.file("GAME")))
        EXPECT_TRUE(endsWith(name, ".orig") || std::find(names.begin(), names.end(), name) != names.end()) << name;
    }
  }
  // The demo's COSMO-type archive: unpacked, then packed from its list.
  Demo demo;
  const Bytes archive = demo.dir.read("GAME/COSMO1.VOL");
  ASSERT_EQ(demo.dir.run({"GAME\\COSMO1.VOL"}, "x\n").exitStatus, 0);
  demo.dir.write("GAME/COSMO1.VOL", "to be replaced");
  ASSERT_EQ(demo.dir.run({"GAME\\COSMO1.VOL.TXT"}, "x\n").exitStatus, 0);
  EXPECT_EQ(demo.dir.read("GAME/COSMO1.VOL"), archive);
}

TEST(RebuildFromList, ArchiveWithoutSongsKeepsItsAdLibSoundsAndLayout) {
  Demo demo;
  // Both songs removed and saved, then exported and rebuilt.
  demo.open("AUDIO.CK4", "Del\nEnter\nDel\nEnter\nQ\nE\nR\nEsc\n");
  keepOriginals(demo.dir, "AUDIO.CK4", true);
  const RunResult r = demo.dir.run({"GAME\\AUDIO"}, "> y\nx\n");
  ASSERT_EQ(r.exitStatus, 0) << r.stdErr;
  SoundArchive a, b;
  loadSaved(demo.dir, "ORIG/", true, a);
  loadSaved(demo.dir, "GAME/", true, b);
  ASSERT_EQ(a.songCount, 0);
  EXPECT_EQ(b.entryCount, a.entryCount);
  EXPECT_EQ(b.pcCount, a.pcCount);
  EXPECT_EQ(b.songCount, 0);
  for (int i = 0; i < a.entryCount; ++i) {
    EXPECT_EQ(b.entries[i].data, a.entries[i].data) << i;
    EXPECT_EQ(b.entries[i].instrument, a.entries[i].instrument) << i;
  }
  EXPECT_EQ(demo.dir.read("GAME/AUDIO.CK4"), demo.dir.read("ORIG/AUDIO.CK4"));
}

TEST(RebuildFromList, ListWithLineFeedsOnlyIsRepairedAndRead) {
  Demo demo;
  demo.open("AUDIO.CK4", "E\nR\nEsc\n");
  demo.open("AUDIO.CK4", "Q\nEsc\n");
  const Bytes list = demo.dir.read("GAME/AUDIO/LIST.TXT");
  Bytes lf;
  for (const char c : list)
    if (c != '\r') lf += c;
  demo.dir.write("GAME/AUDIO/LIST.TXT", lf);
  keepOriginals(demo.dir, "AUDIO.CK4", true);
  const RunResult r = demo.dir.run({"GAME\\AUDIO\\LIST.TXT"}, "> y\nx\n");
  ASSERT_EQ(r.exitStatus, 0) << r.stdErr;
  EXPECT_EQ(demo.dir.read("GAME/AUDIO/LIST.TXT"), list);
  EXPECT_EQ(demo.dir.read("GAME/AUDIO.CK4"), demo.dir.read("ORIG/AUDIO.CK4"));
}

Bytes rawPcFile(const Bytes& words, int priority, const Bytes& name) {
  Bytes f;
  appendU32(f, static_cast<uint32_t>(words.size()) - 1);
  return f + bytesOf({priority, 1}) + words + name;
}

TEST(RebuildFromList, WordFormFillsMissingSoundsUpToTheListedCount) {
  ScratchFolder dir;
  const Bytes tone = bytesOf({0xA0, 0x0F, 0xFF, 0xFF});
  dir.write("L/LIST.DAT", bytesOf({1, 1, 4, 0, 0xFF, 0xFF}));  // KEEN1, SND file, 4 entries
  dir.write("L/A.CK1", rawPcFile(tone, 9, Bytes("FIRST\0", 6)));
  dir.write("L/B.CK1", rawPcFile(tone, 9, ""));
  // A line before the first section imports but counts nothing; the later
  // of two lines for one index wins.
  dir.write("L/LIST.TXT",
            "   1: 'A.CK1' \r\n\r\n~PC Speaker sounds:\r\n   0: 'A.CK1'  5 \r\n   1: 'B.CK1' \"SECOND\" 6 \r\n");
  // L sits in the current folder, which takes the rebuilt file.
  const RunResult r = dir.run({"L"}, "x\n");
  ASSERT_EQ(r.exitStatus, 0) << r.stdErr;
  SoundArchive a;
  ASSERT_EQ(parseSndFile(dir.read("SOUNDS.CK1"), a), 4);
  const struct {
    Bytes data;
    int priority;
    std::string name;
  } expected[] = {{tone, 5, "FIRST"}, {tone, 6, "SECOND"}, {"", 0, "UnNamed"}, {"", 0, "UnNamed"}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(a.entries[i].data, expected[i].data) << i;
    EXPECT_EQ(a.entries[i].priority, expected[i].priority) << i;
    EXPECT_EQ(visibleName(a.entries[i].name), expected[i].name) << i;
  }
}

TEST(RebuildFromList, RefusalsSaveNothing) {
  const Bytes dat = bytesOf({4, 3, 2, 0, 0xFF, 0xFF});
  Bytes unknown;
  appendU32(unknown, 1);
  unknown += bytesOf({1, 11, 5, 0});
  struct Case {
    std::string list;
    bool withDat;
    std::vector<std::string> shown;
  } cases[] = {
      {"no sections here\r\n   0: 'A.CK4' \r\n", true, {"ERROR WITH FILE LIST.TXT", "File is not a valid LIST file!"}},
      {"~PC Speaker sounds:\r\n 399: 'A.CK4' \r\n", true, {"ERROR WITH FILE L\\LIST.TXT", "The list names entry 399"}},
      {"~PC Speaker sounds:\r\n  -1: 'A.CK4' \r\n", true, {"The list names entry-1"}},
      {"~PC Speaker sounds:\r\n   0: '..' \r\n", true, {"ERROR WITH FILE L\\..", "plain file name"}},
      {"~PC Speaker sounds:\r\n   0: 'SUB\\A.CK4' \r\n", true, {"plain file name"}},
      {"~PC Speaker sounds:\r\n   0: 'A.CK4' \r\n", false, {"ERROR WITH FILE L\\LIST.DAT", "File not found!"}},
      {"~PC Speaker sounds:\r\n   0: 'GONE.CK4' \r\n", true, {"ERROR WITH FILE L\\GONE.CK4", "File not found!"}},
      {"~PC Speaker sounds:\r\n   0: 'ONLY\r\n", true, {"ERROR WITH FILE L\\", "L\\ is not a regular file: it is a folder."}},
      {"~PC Speaker sounds:\r\n   0: 'X.CK4' \r\n", true, {"File is unknown sound type! 11 :X.CK4"}},
  };
  for (const Case& c : cases) {
    ScratchFolder dir;
    dir.write("L/LIST.TXT", c.list);
    if (c.withDat) dir.write("L/LIST.DAT", dat);
    dir.write("L/A.CK4", unknown.substr(0, 4) + bytesOf({1, 3, 5, 0}));
    dir.write("L/X.CK4", unknown);
    dir.write("L/SUB/A.CK4", unknown);
    const RunResult r = dir.run({"L"}, "x\n");
    ASSERT_EQ(r.exitStatus, 1) << r.stdErr;
    const std::string text = r.exitScreen.text();
    for (const std::string& s : c.shown) EXPECT_NE(text.find(s), std::string::npos) << c.list << "\n" << text;
    EXPECT_FALSE(dir.exists("AUDIO.CK4")) << c.list;
    EXPECT_FALSE(dir.exists("AUDIOHED.CK4")) << c.list;
  }
}

}  // namespace

namespace {

TEST(RebuildFromList, ShortExtensionsAndFailedSaves) {
  const Bytes tone = bytesOf({0xA0, 0x0F, 0xFF, 0xFF});
  Bytes raw;
  appendU32(raw, 3);
  raw += bytesOf({7, 1}) + tone;
  // Row 23 has the extension ".8": the rebuild saves SOUNDS.8.
  {
    ScratchFolder dir;
    dir.write("L/LIST.DAT", bytesOf({23, 1, 1, 0, 0xFF, 0xFF}));
    dir.write("L/A.8", raw);
    dir.write("L/LIST.TXT", "\r\n~PC Speaker sounds:\r\n   0: 'A.8' \"A\" 5 \r\n");
    const RunResult r = dir.run({"L"}, "x\n");
    ASSERT_EQ(r.exitStatus, 0) << r.stdErr;
    EXPECT_TRUE(dir.exists("SOUNDS.8"));
    EXPECT_NE(r.exitScreen.text().find("...done."), std::string::npos) << r.exitScreen.text();
  }
  // A save that fails shows why and never says done.
  {
    ScratchFolder dir;
    dir.write("L/LIST.DAT", bytesOf({1, 1, 1, 0, 0xFF, 0xFF}));
    dir.write("L/A.CK1", raw);
    dir.write("L/LIST.TXT", "\r\n~PC Speaker sounds:\r\n   0: 'A.CK1' \"A\" 5 \r\n");
    const RunResult r = dir.run({"L"}, "x\nx\n", {"OMBRELIX_FAIL_WRITE=1"});
    ASSERT_EQ(r.exitStatus, 1) << r.stdErr;
    EXPECT_NE(r.exitScreen.text().find("Could not write SOUNDS.CK1"), std::string::npos) << r.exitScreen.text();
    EXPECT_EQ(r.exitScreen.text().find("done."), std::string::npos) << r.exitScreen.text();
    EXPECT_FALSE(dir.exists("SOUNDS.CK1"));
  }
}

}  // namespace
