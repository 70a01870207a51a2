#include <gtest/gtest.h>

#include <cstdlib>

#include "archive/audio_formats.h"
#include "fixtures_audiot.h"
#include "support/program_run.h"

namespace {

const std::string kDemoCounts =
    "│ PC Sounds: 6    Adlib Sounds: 6   IMF songs: 2    Total sounds: 20           │";

void writeDemo(const ScratchFolder& dir, const std::string& dataName) {
  const AudiotFiles f = buildKeen4Demo();
  dir.write(dataName, f.data);
  dir.write("AUDIOHED.CK4", f.header);
  dir.write("AUDIODCT.CK4", f.dictionary);
}

TEST(AudiotProgram, QuicksaveThenReopenShowsTheSameList) {
  ScratchFolder dir;
  writeDemo(dir, "AUDIOT.CK4");
  const RunResult first = dir.run({"AUDIOT.CK4"}, "Q\nEsc\n");
  ASSERT_EQ(first.exitStatus, 0) << first.stdErr;
  ASSERT_GE(first.screens.size(), 2u);
  EXPECT_EQ(first.screens[0].row(1), "│ Working with: AUDIOT.CK4                                                     │");
  EXPECT_EQ(first.screens[0].row(2), kDemoCounts);
  // Back at the list; its foot says what was written and that the game's
  // executable needs the patch.
  // The game's own files were kept the first time.
  for (size_t row = 0; row < 27; ++row) EXPECT_EQ(first.screens[1].row(row), first.screens[0].row(row)) << row;
  EXPECT_EQ(first.screens[1].row(27), "Wrote AUDIOT.CK4, AUDIOHED.CK4 and PATCH.TXT. KEEN4E.EXE needs the patch in");
  EXPECT_EQ(first.screens[1].row(28), "PATCH.TXT (apply it with CKPatch) to use them. The game's own files were kept");
  EXPECT_EQ(first.screens[1].row(29), "as AUDIOT.CK4.orig and AUDIOHED.CK4.orig.");

  // Saved as it was loaded: coded with the dictionary beside it, which stays,
  // each chunk's bytes as they were; only the trailer is added.
  const AudiotFiles demo = buildKeen4Demo();
  EXPECT_EQ(dir.read("AUDIODCT.CK4"), demo.dictionary);
  const Bytes data = dir.read("AUDIOT.CK4");
  EXPECT_EQ(data, demo.data + bytesOf({4, 3}) + "MoZa");
  EXPECT_EQ(dir.read("AUDIOHED.CK4"), demo.header);
  EXPECT_EQ(readU32(dir.read("AUDIOHED.CK4"), 4 * 20), data.size() - 6);
  EXPECT_TRUE(dir.exists("PATCH.TXT"));

  const RunResult again = dir.run({"AUDIOT.CK4"}, "End\nEsc\n");
  ASSERT_EQ(again.exitStatus, 0) << again.stdErr;
  EXPECT_EQ(again.screens[0].text(), first.screens[0].text());
  // The last rows, the songs, look the same too.
  const RunResult before = [] {
    ScratchFolder fresh;
    writeDemo(fresh, "AUDIOT.CK4");
    return fresh.run({"AUDIOT.CK4"}, "End\nEsc\n");
  }();
  ASSERT_GE(before.screens.size(), 2u);
  EXPECT_EQ(again.screens[1].text(), before.screens[1].text());
}

TEST(AudiotProgram, SaveAsWritesTheNewNameAndKeepsPatchScript) {
  ScratchFolder dir;
  writeDemo(dir, "AUDIO.CK4");
  dir.write("PATCH.TXT", "my own patch");
  const Bytes oldData = dir.read("AUDIO.CK4");
  // Header and dictionary belong to AUDIO.CK4: replaced after a yes each.
  const RunResult r = dir.run({"AUDIO.CK4"}, "S\n> Other\n> y\nEsc\n");
  ASSERT_EQ(r.exitStatus, 0) << r.stdErr;
  ASSERT_GE(r.screens.size(), 4u);
  EXPECT_NE(r.screens[1].text().find("\nSave sound(s) as: ?\n"), std::string::npos) << r.screens[1].text();
  EXPECT_EQ(r.screens[3].row(1), "│ Working with: Other.CK4                                                      │");
  EXPECT_EQ(dir.read("Other.CK4"), oldData + bytesOf({4, 3}) + "MoZa");
  EXPECT_EQ(dir.read("AUDIO.CK4"), oldData);
  EXPECT_EQ(dir.read("PATCH.TXT"), "my own patch");

  // An empty name cancels the save.
  ScratchFolder quiet;
  writeDemo(quiet, "AUDIO.CK4");
  const Bytes dct = quiet.read("AUDIODCT.CK4");
  const RunResult c = quiet.run({"AUDIO.CK4"}, "S\n>\nEsc\n");
  ASSERT_EQ(c.exitStatus, 0) << c.stdErr;
  EXPECT_EQ(quiet.read("AUDIODCT.CK4"), dct);
  EXPECT_FALSE(quiet.exists("PATCH.TXT"));
}

TEST(AudiotProgram, SaveAsAsksBeforeReplacingTheFilesOfAnotherDataFile) {
  const AudiotFiles demo = buildKeen4Demo();
  const std::string hedQuestion = "AUDIOHED.CK4 belongs to AUDIO.CK4. Replace it? (y/n)";
  const struct {
    const char* what;
    bool inExecutable;  // header and dictionary only inside KEEN4E.EXE
    const char* keys;
    std::vector<std::string> questions;  // asked in this order
    const char* written;                 // the new data file, or none
  } cases[] = {
      {"no to the header", false, "S\n> MYMOD\n> n\nEsc\n", {hedQuestion}, nullptr},
      // The data is coded with the dictionary beside it, which is kept: no
      // question about it.
      {"Esc to the header", false, "S\n> MYMOD\nEsc\nEsc\n", {hedQuestion}, nullptr},
      {"yes to the header", false, "S\n> MYMOD\n> y\nEsc\n", {hedQuestion}, "MYMOD.CK4"},
      {"the extension typed too", false, "S\n> audio2.ck4\n> Y\nEsc\n", {hedQuestion}, "audio2.ck4"},  // as typed
      {"the files this run wrote are its own", false, "S\n> MYMOD\n> y\nS\n> MYMOD\nEsc\n", {hedQuestion},
       "MYMOD.CK4"},
      {"the same name as the opened file", false, "S\n> AUDIO\nEsc\n", {}, "AUDIO.CK4"},
      {"the header inside the executable", true, "S\n> MYMOD\n> n\nEsc\n",
       {"AUDIO.CK4 would read a new AUDIOHED.CK4 in place of the header in KEEN4E.EXE. Write it? (y/n)"}, nullptr},
  };
  for (const auto& c : cases) {
    ScratchFolder dir;
    dir.write("AUDIO.CK4", demo.data);
    if (c.inExecutable) {
      dir.write("KEEN4E.EXE", buildFixtureExecutable(demo.header, demo.dictionary, 4));
    } else {
      dir.write("AUDIOHED.CK4", demo.header);
      dir.write("AUDIODCT.CK4", demo.dictionary);
    }
    const RunResult before = dir.run({"AUDIO.CK4"}, "End\nEsc\n");
    const RunResult r = dir.run({"AUDIO.CK4"}, c.keys);
    ASSERT_EQ(r.exitStatus, 0) << c.what << r.stdErr;
    // The screens that wait for an answer to a question, and the text below the list on them.
    std::vector<std::string> asked;
    for (const ScreenDump& s : r.screens) {
      std::string foot, lastRow;
      for (size_t row = 22; row < 30; ++row)
        if (!s.row(row).empty()) {
          foot += (foot.empty() ? "" : " ") + s.row(row);
          lastRow = s.row(row);
        }
      if (s.waitFor.rfind("line", 0) == 0 && endsWith(lastRow, "(y/n)")) asked.push_back(foot);
    }
    ASSERT_EQ(asked.size(), c.questions.size()) << c.what;
    for (size_t i = 0; i < asked.size(); ++i)
      EXPECT_NE(asked[i].find(c.questions[i]), std::string::npos) << c.what << ": " << asked[i];
    // A single extension, also when the name was typed with it.
    EXPECT_FALSE(dir.exists("audio2.ck4.CK4")) << c.what;
    if (!c.written) {
      EXPECT_EQ(r.last().row(29), "Nothing was saved.") << c.what;
      EXPECT_FALSE(dir.exists("MYMOD.CK4")) << c.what;
      EXPECT_FALSE(dir.exists("PATCH.TXT")) << c.what;
      // The original set loads as it did.
      EXPECT_EQ(dir.read("AUDIO.CK4"), demo.data) << c.what;
      EXPECT_EQ(dir.exists("AUDIOHED.CK4"), !c.inExecutable) << c.what;
      const RunResult again = dir.run({"AUDIO.CK4"}, "End\nEsc\n");
      ASSERT_EQ(again.screens.size(), before.screens.size()) << c.what;
      for (size_t i = 0; i < again.screens.size(); ++i)
        EXPECT_EQ(again.screens[i].text(), before.screens[i].text()) << c.what;
    } else {
      EXPECT_EQ(dir.read(c.written), demo.data + bytesOf({4, 3}) + "MoZa") << c.what;
      if (!c.inExecutable) {
        EXPECT_EQ(dir.read("AUDIODCT.CK4"), demo.dictionary) << c.what;
      }
      // The header now describes the file written.
      EXPECT_EQ(readU32(dir.read("AUDIOHED.CK4"), 4 * 20), dir.read(c.written).size() - 6) << c.what;
    }
  }
}

TEST(AudiotProgram, UncompressedGameSavesWithIdMarkerOnly) {
  ScratchFolder dir;
  const AudiotFiles f = buildPlainAudio(keen4DemoChunks());
  dir.write("AUDIOT.BM1", f.data);
  dir.write("AUDIOHED.BM1", f.header);
  const RunResult r = dir.run({"AUDIOT.BM1"}, "Q\nEsc\n");
  ASSERT_EQ(r.exitStatus, 0) << r.stdErr;
  EXPECT_EQ(r.screens[0].row(2), kDemoCounts);
  const Bytes data = dir.read("AUDIOT.BM1");
  const Bytes header = dir.read("AUDIOHED.BM1");
  EXPECT_EQ(data.substr(readU32(header, 4 * 17), 4), "!ID!");
  EXPECT_EQ(lastChars(data, 6), bytesOf({34, 2}) + "MoZa");
  EXPECT_FALSE(dir.exists("AUDIODCT.BM1"));
  EXPECT_FALSE(dir.exists("PATCH.TXT"));
}

TEST(AudiotProgram, AnotherExecutableWhenTheGameIsMissing) {
  const AudiotFiles demo = buildKeen4Demo();
  const Bytes exe = buildFixtureExecutable(demo.header, demo.dictionary, 4);
  const struct {
    const char* typed;
    const char* present;
    bool loads;
    const char* errorFile;  // a start-up failure: the program ends with status 1
  } cases[] = {
      {"keen4", "KEEN4.EXE", true, ""},
      {"mygame.exe", "MYGAME.EXE", true, ""},
      {"nothere", "KEEN4.EXE", false, "NOTHERE.EXE"},
  };
  for (const auto& c : cases) {
    ScratchFolder dir;
    dir.write("AUDIOT.CK4", demo.data);
    dir.write(c.present, exe);
    const RunResult r = dir.run({"AUDIOT.CK4"}, std::string("> ") + c.typed + "\nEsc\n");
    ASSERT_EQ(r.exitStatus, c.loads ? 0 : 1) << r.stdErr;
    ASSERT_GE(r.screens.size(), 2u) << c.typed;
    const ScreenDump& ask = r.screens[0];
    EXPECT_EQ(ask.waitFor, "line 1");
    EXPECT_EQ(ask.row(0), "Extracting AUDIODCT from executable...done.");
    EXPECT_EQ(ask.row(1), "Cannot find KEEN4E.EXE");
    EXPECT_EQ(ask.row(2), "Please enter name of another executable I can use?");
    if (c.loads) {
      EXPECT_EQ(r.screens[1].row(2), kDemoCounts) << c.typed;
    } else {
      EXPECT_EQ(r.screens[1].row(1), std::string("ERROR WITH FILE ") + c.errorFile);
      EXPECT_EQ(r.screens[1].row(4), "File not found!");
    }
  }
}

TEST(AudiotProgram, HeaderProblemsEndOnTheErrorScreen) {
  const AudiotFiles demo = buildKeen4Demo();
  Bytes tooMany;
  for (uint32_t i = 0; i <= 401; ++i) appendU32(tooMany, 0);
  const struct {
    const char* what;
    const char* name;
    Bytes content;
    std::string file;
    std::string message;
  } cases[] = {
      {"packed executable", "KEEN4E.EXE", buildFixtureExecutable("", demo.dictionary, 4), "KEEN4E.EXE",
       "No audio header found in executable. Make sure it is UNLZEXE'd!"},
      {"header of 10 bytes", "AUDIOHED.CK4", Bytes(10, '\1'), "AUDIOHED.CK4",
       "Audio header length error! Doesn't contain a whole number of sound pointers!"},
      {"header of 401 chunks", "AUDIOHED.CK4", tooMany, "AUDIOHED.CK4",
       "The audio header lists 401 sounds; this editor holds at most 399."},
  };
  for (const auto& c : cases) {
    ScratchFolder dir;
    dir.write("AUDIOT.CK4", demo.data);
    dir.write("AUDIODCT.CK4", demo.dictionary);
    dir.write(c.name, c.content);
    const RunResult r = dir.run({"AUDIOT.CK4"}, "x\n");
    ASSERT_EQ(r.exitStatus, 1) << r.stdErr;
    EXPECT_EQ(r.last().row(1), "ERROR WITH FILE " + c.file) << c.what;
    EXPECT_EQ(r.last().row(4), c.message) << c.what;
  }
}

TEST(AudiotProgram, FailedSaveReturnsToTheListWithTheOldFiles) {
  ScratchFolder dir;
  writeDemo(dir, "AUDIOT.CK4");
  const Bytes data = dir.read("AUDIOT.CK4");
  // PATCH.TXT, then the data file.
  const RunResult r = dir.run({"AUDIOT.CK4"}, "Q\nx\nEsc\n", {"OMBRELIX_FAIL_WRITE=2"});
  ASSERT_EQ(r.exitStatus, 0) << r.stdErr;
  ASSERT_GE(r.screens.size(), 3u);
  const std::string notice = r.screens[1].text();
  EXPECT_NE(notice.find("Could not write AUDIOT.CK4 (nothing was changed)."), std::string::npos) << notice;
  EXPECT_NE(notice.find("Press any key to continue."), std::string::npos);
  EXPECT_EQ(r.screens[2].row(2), kDemoCounts);
  EXPECT_EQ(dir.read("AUDIOT.CK4"), data);
  EXPECT_FALSE(dir.exists("PATCH.TXT"));
}

TEST(AudiotProgram, DemoToolWritesTheKeenFourSetAsDefault) {
  ScratchFolder dir;
  const std::string cmd = std::string(OMBRELIX_MKDEMO) + " " + dir.file("demo");
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  EXPECT_EQ(dir.read("demo/DEFAULT"), "AUDIO.CK4");
  EXPECT_TRUE(dir.exists("demo/SOUNDS.CK1"));
  const AudiotFiles demo = buildKeen4Demo();
  EXPECT_EQ(dir.read("demo/AUDIO.CK4"), demo.data);
  EXPECT_EQ(dir.read("demo/AUDIOHED.CK4"), demo.header);
  EXPECT_EQ(dir.read("demo/AUDIODCT.CK4"), demo.dictionary);
  // The songs are type 1 with their 88-byte tag block.
  const std::vector<Bytes> chunks = keen4DemoChunks();
  for (size_t i : {chunks.size() - 2, chunks.size() - 1}) {
    const Bytes& song = chunks[i];
    ASSERT_EQ(song.size(), 2u + readU16(song, 0) + 88u);
    EXPECT_EQ(lastChars(song, 6), "ZOPHIR");
    EXPECT_EQ(readU16(song, 2 + readU16(song, 0)), 1);
  }
  const RunResult r = dir.run({"demo/AUDIO.CK4"}, "Esc\n");
  ASSERT_EQ(r.exitStatus, 0) << r.stdErr;
  EXPECT_EQ(r.screens[0].row(2), kDemoCounts);
}

}  // namespace
