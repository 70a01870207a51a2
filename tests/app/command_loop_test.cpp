#include <gtest/gtest.h>

#include "archive/audio_formats.h"
#include "fixtures.h"
#include "fixtures_audiot.h"
#include "support/program_run.h"

namespace {

Bytes sndOf(int count) {
  std::vector<SndSound> sounds;
  for (int i = 0; i < count; ++i) {
    SndSound s;
    s.words = bytesOf({0x10 + i, 0x01, 0xFF, 0xFF});
    s.priority = i;
    s.name = "SND" + std::to_string(i);
    sounds.push_back(s);
  }
  return buildSndFile(sounds);
}

// The first marker circle as "x,y".
std::string marker(const ScreenDump& s) {
  const std::string c = s.circles.substr(1);
  const size_t comma = c.find(',', c.find(',') + 1);
  return c.substr(0, comma);
}

RunResult runOn(const Bytes& file, const std::string& keys) {
  ScratchFolder dir;
  dir.write("SOUNDS.CK1", file);
  return dir.run({"SOUNDS.CK1"}, keys);
}

TEST(CommandLoop, InsertThenDeleteTheLastSound) {
  const RunResult r = runOn(sndOf(63), "Ins\nEnter\nEnd\nDel\nEnter\nEnd\nEsc\n");
  ASSERT_EQ(r.exitStatus, 0) << r.stdErr;
  ASSERT_EQ(r.screens.size(), 7u);
  EXPECT_EQ(r.screens[1].row(22), "You are about to add a sound to the end of this archive, increasing the");
  EXPECT_EQ(r.screens[1].row(23), "number of sounds by 1. Press enter to continue or any other key to abort.");
  const ScreenDump& added = r.screens[3];
  EXPECT_EQ(added.row(2), "│ PC Sounds: 63    Adlib Sounds: --   IMF songs: --    Total sounds: 64        │");
  EXPECT_TRUE(startsWith(added.row(16), "│  63│ $0 │  80│ New_Sound    │")) << added.row(16);
  EXPECT_EQ(r.screens[4].row(22), "You are about to delete the last sound in this archive, reducing the total");
  // The removed row was selected: the selection moves to the new last row.
  EXPECT_EQ(marker(r.screens[5]), "10,262");
  EXPECT_TRUE(startsWith(r.screens[5].row(16), "│  62│")) << r.screens[5].row(16);
  EXPECT_EQ(r.screens[6].row(2), "│ PC Sounds: 63    Adlib Sounds: --   IMF songs: --    Total sounds: 63        │");
  EXPECT_TRUE(startsWith(r.screens[6].row(16), "│  62│ $3E│  62│ SND62")) << r.screens[6].row(16);
}

TEST(CommandLoop, SingleSoundArchiveCannotGrowOrShrink) {
  const RunResult r = runOn(sndOf(1), "Ins\nEnter\nDel\nEnter\nIns\nx\nEsc\n");
  ASSERT_EQ(r.exitStatus, 0) << r.stdErr;
  for (const auto& s : r.screens)
    EXPECT_NE(s.row(2).find("Total sounds: 1 "), std::string::npos) << s.row(2);
}

TEST(CommandLoop, PagingLimits) {
  // Rows: 10 Downs to row 10, PgUp (stays), Down to 11, PgUp to 1;
  // End (62), PgDn stays; PgUp to 52, PgDn back to 62 (52 < 63 - 10).
  std::string keys;
  for (int i = 0; i < 10; ++i) keys += "Down\n";
  keys += "PgUp\nDown\nPgUp\nEnd\nPgDn\nPgUp\nPgUp\nPgDn\nEsc\n";
  const RunResult r = runOn(sndOf(63), keys);
  ASSERT_EQ(r.exitStatus, 0) << r.stdErr;
  auto rowShown = [&](size_t screen) {
    // The selected row is on the window row of the marker.
    const ScreenDump& s = r.screens.at(screen);
    const int y = std::stoi(marker(s).substr(marker(s).find(',') + 1));
    return std::stoi(s.row(7 + (y - 118) / 16).substr(4, 3));
  };
  EXPECT_EQ(rowShown(10), 10);
  EXPECT_EQ(rowShown(11), 10);  // PgUp from row 10 does nothing
  EXPECT_EQ(rowShown(13), 1);   // from row 11 it goes to row 1
  EXPECT_EQ(rowShown(14), 62);
  EXPECT_EQ(rowShown(15), 62);  // PgDn from the last row does nothing
  EXPECT_EQ(rowShown(17), 42);
  EXPECT_EQ(rowShown(18), 52);  // 42 < 63 - 10
}

TEST(CommandLoop, ColumnsAndPanel) {
  // Row 63 is an appended sound beyond the PC count: an AdLib row with a panel.
  const RunResult r = runOn(sndOf(63),
                            "Ins\nEnter\nEnd\n"               // screen 3: row 63
                            "Right\nRight\nRight\n"           // 4..6: columns 1, 2, 3 (the panel)
                            "Up\nRight\nUp\n"                 // 7..9: 3 stays, 4, 4 stays
                            "Down\nDown\nDown\nDown\nDown\nDown\nDown\nDown\n"  // 10..17: 6 ... 18, 18 stays
                            "Left\nDown\nRight\nLeft\n"       // 18..21: 17, 19, 19 stays, 2
                            "A\nDown\nHome\n"                 // 22..24: 3, 5, row 0 column 2
                            "A\nEsc\n> y\n");                 // 25: a PC row keeps column 0
  ASSERT_EQ(r.exitStatus, 0) << r.stdErr;
  const std::vector<std::pair<size_t, std::string>> expected = {
      {3, "10,262"},   {4, "90,262"},   {5, "130,262"},  {6, "522,118"},  {7, "522,118"},
      {8, "578,118"},  {9, "578,118"},  {10, "578,134"}, {16, "578,230"}, {17, "578,230"},
      {18, "522,230"}, {19, "522,262"}, {20, "522,262"}, {21, "130,262"}, {22, "522,118"},
      {23, "522,134"}, {24, "130,118"}, {25, "10,118"},
  };
  for (const auto& [screen, pos] : expected) EXPECT_EQ(marker(r.screens.at(screen)), pos) << "screen " << screen;
}

TEST(CommandLoop, CopyAndPastePriorityAndName) {
  // Copy row 2's priority and paste it on row 5, then its name; each V
  // pastes the clipboard filled last, whichever column is selected, and says so.
  const RunResult r = runOn(sndOf(8),
                            "Down\nDown\nRight\nC\n"
                            "Down\nDown\nDown\nLeft\nV\n"
                            "Up\nUp\nUp\nRight\nRight\nC\n"
                            "Down\nDown\nDown\nLeft\nV\nEsc\n> y\n");
  ASSERT_EQ(r.exitStatus, 0) << r.stdErr;
  ASSERT_EQ(r.screens.size(), 22u);
  EXPECT_TRUE(startsWith(r.screens[9].row(14), "│   5│ $5 │   2│ SND5         │")) << r.screens[9].row(14);
  EXPECT_EQ(r.screens[9].row(29), "Pasted the priority into entry 5.");
  EXPECT_TRUE(startsWith(r.last().row(14), "│   5│ $5 │   2│ SND2         │")) << r.last().row(14);
  EXPECT_TRUE(startsWith(r.last().row(11), "│   2│ $2 │   2│ SND2         │"));
  EXPECT_EQ(r.screens[20].row(29), "Pasted the name into entry 5.");
  EXPECT_EQ(r.last().row(22), "Leave without saving? (y/n)");
}

TEST(CommandLoop, PasteSaysWhenThereIsNothingToPasteOrItDoesNotFit) {
  // The demo: 6 PC sounds, 6 AdLib sounds, Reserved rows 12 to 17, songs 18 and 19.
  ScratchFolder dir;
  const AudiotFiles f = buildKeen4Demo();
  dir.write("AUDIOT.CK4", f.data);
  dir.write("AUDIOHED.CK4", f.header);
  dir.write("AUDIODCT.CK4", f.dictionary);
  const RunResult r = dir.run({"AUDIOT.CK4"}, "V\nC\nEnd\nV\nC\nHome\nV\nX\nV\nEsc\n");
  ASSERT_EQ(r.exitStatus, 0) << r.stdErr;
  ASSERT_EQ(r.screens.size(), 10u);
  EXPECT_EQ(r.screens[1].row(29), "There is nothing to paste: C copies the selected field, I imports a file.");
  EXPECT_EQ(r.screens[4].row(29), "The clipboard holds a sound: V pastes it on a sound row.");
  EXPECT_EQ(r.screens[7].row(29), "The clipboard holds a song: V pastes it on a song row or on a reserved row.");
  EXPECT_EQ(r.screens[9].row(29), "There is nothing to paste: C copies the selected field, I imports a file.");
  // Nothing changed: leaving does not ask.
  EXPECT_EQ(r.last().waitFor, "key 10");
}

TEST(CommandLoop, EmptyArchiveSurvivesEveryKey) {
  // A file of type 6 opens an empty table; moving, copying and pasting do nothing.
  ScratchFolder dir;
  dir.write("ODD.ZZZ", bytesOf({1, 2, 3, 0xFF, 0xFF}));
  const RunResult r = dir.run({"ODD.ZZZ"}, "End\nUp\nDown\nC\nV\nPgDn\nHome\nA\nRight\nEsc\n");
  ASSERT_EQ(r.exitStatus, 0) << r.stdErr;
  EXPECT_EQ(r.last().row(2), "│ PC Sounds: 0    Adlib Sounds: --   IMF songs: --    Total sounds: 0          │");
  // Its layout cannot be saved: the message, then back to the list.
  const RunResult saved = dir.run({"ODD.ZZZ"}, "Q\n> ok\nEsc\n");
  ASSERT_EQ(saved.exitStatus, 0) << saved.stdErr;
  ASSERT_EQ(saved.screens.size(), 3u);
  EXPECT_EQ(saved.screens[1].row(22), "Not implemented?");
  EXPECT_EQ(saved.screens[2].row(2), r.last().row(2));
  EXPECT_EQ(dir.read("ODD.ZZZ"), bytesOf({1, 2, 3, 0xFF, 0xFF}));
}

TEST(CommandLoop, ByteFormPastesSongsAndRemovesTheFirstSong) {
  // The demo: 6 PC sounds, 6 AdLib sounds, Reserved rows 12 to 17, songs 18 and 19.
  ScratchFolder dir;
  const AudiotFiles f = buildKeen4Demo();
  dir.write("AUDIOT.CK4", f.data);
  dir.write("AUDIOHED.CK4", f.header);
  dir.write("AUDIODCT.CK4", f.dictionary);
  const RunResult r = dir.run({"AUDIOT.CK4"},
                              "End\nC\nUp\nUp\nUp\nUp\n"  // screens 1..6: copy song 19, go to Reserved row 15
                              "V\nx\nV\nEnter\n"            // 7, 8: aborted; 9, 10: the song lands at row 17
                              "Del\nEnter\nD\nEnter\nD\nEnter\n"  // 11..16: three songs removed
                              "D\nEnter\nEsc\n> y\n");       // 17, 18: no song left, nothing changes
  ASSERT_EQ(r.exitStatus, 0) << r.stdErr;
  ASSERT_EQ(r.screens.size(), 20u);
  auto counts = [](int songs) {
    return "│ PC Sounds: 6    Adlib Sounds: 6   IMF songs: " + std::to_string(songs) + "    Total sounds: 20           │";
  };
  for (size_t i : {7u, 9u}) {
    EXPECT_EQ(r.screens[i].row(22), "You are going to paste a new IMF song into this soundfile,") << i;
    EXPECT_EQ(r.screens[i].row(23), "press enter to continue or any other key to abort.") << i;
  }
  EXPECT_EQ(r.screens[8].row(2), counts(2));
  EXPECT_EQ(r.screens[10].row(2), counts(3));
  EXPECT_TRUE(startsWith(r.screens[10].row(14), "│  17│ $0 │")) << r.screens[10].row(14);
  EXPECT_TRUE(startsWith(r.screens[10].row(16), "│  19│ $2 │")) << r.screens[10].row(16);
  for (size_t i : {11u, 17u}) {
    EXPECT_EQ(r.screens[i].row(22), "You are about to delete the first IMF song in this archive, this will reduce the")
        << i;
    EXPECT_EQ(r.screens[i].row(23), "number of music files by 1. Press enter to continue or any other key to abort.")
        << i;
  }
  EXPECT_EQ(r.screens[12].row(2), counts(2));
  EXPECT_TRUE(startsWith(r.screens[12].row(14), "│  17│ ---│")) << r.screens[12].row(14);
  EXPECT_EQ(r.screens[16].row(2), counts(0));
  EXPECT_EQ(r.screens[18].text(), r.screens[16].text());
}

TEST(CommandLoop, SaveKeysInEitherCase) {
  const struct {
    const char* keys;
    const char* written;
  } cases[] = {
      {"Ins\nEnter\nq\nEsc\n", "SOUNDS.CK1"},
      {"Ins\nEnter\ns\n> OTHER\nEsc\n", "OTHER.CK1"},
      {"Ins\nEnter\nS\n> OTHER\nEsc\n", "OTHER.CK1"},
  };
  for (const auto& c : cases) {
    ScratchFolder dir;
    dir.write("SOUNDS.CK1", sndOf(3));
    const RunResult r = dir.run({"SOUNDS.CK1"}, c.keys);
    ASSERT_EQ(r.exitStatus, 0) << c.keys << r.stdErr;
    // The sound added before the save is in the file.
    SoundArchive saved;
    EXPECT_EQ(parseSndFile(dir.read(c.written), saved), 4) << c.keys;
  }
}

// ---- Mistakes, prompts and leaving ----

void writeKeen4Demo(const ScratchFolder& dir) {
  const AudiotFiles f = buildKeen4Demo();
  dir.write("AUDIOT.CK4", f.data);
  dir.write("AUDIOHED.CK4", f.header);
  dir.write("AUDIODCT.CK4", f.dictionary);
}

// The index of the first error screen, or the number of screens.
size_t firstErrorScreen(const RunResult& r) {
  size_t i = 0;
  while (i < r.screens.size() && r.screens[i].row(0) != std::string(40, '*')) ++i;
  return i;
}

TEST(CommandLoop, MistakesReturnToTheirScreenWithEarlierEditsKept) {
  // Each run first sets the priority of entry 0 to 99, then makes a mistake.
  const struct {
    const char* what;
    const char* file;
    const char* mistake;  // keys up to the error screen's key
    std::string message;
    std::string screenAfter;  // row 1 of the screen the mistake returns to
    const char* after;        // keys from there until the list, then Q
  } cases[] = {
      {"a wave the import cannot read", "SOUNDS.CK1", "I\n> X.WAV\nx\n",
       "Wave file is not a Ombrelix produced file and cannot currently be imported.", "│ Working with: SOUNDS.CK1",
       ""},
      {"a bitmap that is not black and white", "SOUNDS.CK1", "I\n> X.BMP\nx\n",
       "Bitmap must be monochrome (Black and white) Please save it as this before", "│ Working with: SOUNDS.CK1", ""},
      {"a crop whose start is after its end", "AUDIOT.CK4", "End\nUp\nEnter\n3\n> 30\n> 20\nx\n",
       "Segment start cannot be after segment end!", "│ Editing IMF music.", "Esc\n"},
  };
  for (const auto& c : cases) {
    ScratchFolder dir;
    dir.write("SOUNDS.CK1", buildSndFile(demoSndSounds()));
    writeKeen4Demo(dir);
    dir.write("X.WAV", "RIFF0000WAVEfmt ");
    dir.write("X.BMP", Bytes(70, '\0'));
    const RunResult r = dir.run({c.file}, std::string("Right\nEnter\n> 99\n") + c.mistake + c.after + "Q\nEsc\n");
    ASSERT_EQ(r.exitStatus, 0) << c.what << r.stdErr;
    const size_t error = firstErrorScreen(r);
    ASSERT_LT(error + 1, r.screens.size()) << c.what;
    EXPECT_EQ(r.screens[error].row(4), c.message) << c.what;
    const ScreenDump& after = r.screens[error + 1];
    EXPECT_TRUE(startsWith(after.row(1), c.screenAfter)) << c.what << ": " << after.row(1);
    // Q saved the edit made before the mistake.
    const RunResult reopened = dir.run({c.file}, "Esc\n");
    ASSERT_EQ(reopened.exitStatus, 0) << c.what << reopened.stdErr;
    const std::string entry0 = reopened.screens[0].row(7);
    EXPECT_TRUE(startsWith(entry0, "│   0│ $0 │  99│")) << c.what << ": " << entry0;
  }
}

TEST(CommandLoop, EscAndEmptyAnswersKeepEveryField) {
  // Each prompt answered with Esc, an empty line or blanks: the list is as
  // before, nothing is written, and leaving asks nothing.
  const struct {
    const char* what;
    const char* before;  // keys that select the field
    const char* command;
  } prompts[] = {
      {"name", "", "N"},
      {"priority", "Right\n", "Enter"},
      {"instrument value", "", "P"},
      {"save as", "", "S"},
      {"bitmap export", "", "B"},
      {"import", "", "I"},
  };
  const Bytes original = buildSndFile(demoSndSounds());
  for (const auto& p : prompts) {
    for (const char* answer : {"Esc", ">", ">    "}) {
      ScratchFolder dir;
      dir.write("SOUNDS.CK1", original);
      const std::string keys = std::string(p.before) + p.command + "\n" + answer + "\nEsc\n";
      const RunResult r = dir.run({"SOUNDS.CK1"}, keys);
      const std::string what = std::string(p.what) + " answered " + answer;
      ASSERT_EQ(r.exitStatus, 0) << what << r.stdErr;
      ASSERT_GE(r.screens.size(), 3u) << what;
      const size_t asked = r.screens.size() - 2;
      EXPECT_EQ(r.screens[asked].waitFor.rfind("line", 0), 0u) << what;
      EXPECT_EQ(r.screens[asked + 1].text(), r.screens[asked - 1].text()) << what;
      EXPECT_EQ(dir.read("SOUNDS.CK1"), original) << what;
      for (const char* name : {"PATCH.TXT", ".BMP", "SOUNDS.BMP"}) EXPECT_FALSE(dir.exists(name)) << what;
    }
  }
}

TEST(CommandLoop, LeavingAsksOnlyWhenASaveWouldWriteSomethingNew) {
  const struct {
    const char* what;
    const char* keys;
    bool asks;
  } cases[] = {
      {"no change", "Down\nEsc\n", false},
      {"a sound added", "Ins\nEnter\nEsc\n> y\n", true},
      {"added and removed again", "Ins\nEnter\nDel\nEnter\nEsc\n", false},
      {"changed, then saved", "Right\nEnter\n> 5\nQ\nEsc\n", false},
      {"saved, then changed", "Q\nRight\nEnter\n> 5\nEsc\n> Y\n", true},
      {"set back to the saved value", "Right\nEnter\n> 5\nEnter\n> 10\nEsc\n", false},
      {"changed, then undone", "Right\nEnter\n> 5\nCtrl+Z\nEsc\n", false},
      {"undone and redone", "Right\nEnter\n> 5\nCtrl+Z\nCtrl+Y\nEsc\n> y\n", true},
      {"saved, then undone past the save", "Right\nEnter\n> 5\nQ\nCtrl+Z\nEsc\n> y\n", true},
      {"saved, changed, undone back to the save", "Right\nEnter\n> 5\nQ\nEnter\n> 7\nCtrl+Z\nEsc\n", false},
  };
  for (const auto& c : cases) {
    ScratchFolder dir;
    dir.write("SOUNDS.CK1", buildSndFile(demoSndSounds()));
    const RunResult r = dir.run({"SOUNDS.CK1"}, c.keys);
    ASSERT_EQ(r.exitStatus, 0) << c.what << r.stdErr;
    EXPECT_EQ(r.last().row(22) == "Leave without saving? (y/n)", c.asks) << c.what << ": " << r.last().row(22);
  }
  // Any answer but y stays in the editor.
  for (const char* answer : {"> n", ">", "> yes", "Esc"}) {
    ScratchFolder dir;
    dir.write("SOUNDS.CK1", buildSndFile(demoSndSounds()));
    const RunResult r = dir.run({"SOUNDS.CK1"}, std::string("Ins\nEnter\nEsc\n") + answer + "\nEsc\n> y\n");
    ASSERT_EQ(r.exitStatus, 0) << answer << r.stdErr;
    ASSERT_EQ(r.screens.size(), 6u) << answer;
    EXPECT_EQ(r.screens[4].text(), r.screens[2].text()) << answer;
  }
}

}  // namespace

namespace {

// The first screen whose foot rows (below the prompts) say `line`.
const ScreenDump* screenWithFoot(const RunResult& r, const std::string& line) {
  for (const ScreenDump& s : r.screens) {
    std::string foot;
    for (size_t row = 27; row < 30; ++row)
      if (!s.row(row).empty()) foot += (foot.empty() ? "" : " ") + s.row(row);
    if (foot.find(line) != std::string::npos) return &s;
  }
  return nullptr;
}

}  // namespace

TEST(CommandLoop, ALineAfterEveryCommandThatWritesAndTheTitleNamesTheFile) {
  // The demo: 6 PC sounds, 6 AdLib sounds, Reserved rows 12 to 17, songs 18 and 19.
  ScratchFolder dir;
  const AudiotFiles f = buildKeen4Demo();
  dir.write("AUDIOT.CK4", f.data);
  dir.write("AUDIOHED.CK4", f.header);
  dir.write("AUDIODCT.CK4", f.dictionary);
  const RunResult r = dir.run({"AUDIOT.CK4"},
                              "Down\nDown\nE\nR\n"          // every sound exported; row 2 stays selected
                              "W\n> ONE\n"                  // one sound as a wave
                              "Right\nEnter\n> 99\n"        // a change: the title's mark
                              "Q\n"                         // saved: the mark goes
                              "End\nEnter\n4\n> SONG\n7\n> SONG\nEsc\nEsc\n");
  ASSERT_EQ(r.exitStatus, 0) << r.stdErr;
  ASSERT_GE(r.screens.size(), 14u);
  EXPECT_EQ(r.screens[0].title, "AUDIOT.CK4 \u2014 Ombrelix");
  const ScreenDump* exported = screenWithFoot(r, "Exported 15 files into AUDIOT (LIST.TXT lists them).");
  ASSERT_NE(exported, nullptr) << r.screens[4].text();
  EXPECT_EQ(exported->circles.substr(0, 12), " 10,150,1,10");  // the marker still on row 2
  EXPECT_TRUE(dir.exists("AUDIOT/LIST.TXT"));
  EXPECT_NE(screenWithFoot(r, "Wrote ONE.WAV."), nullptr);
  EXPECT_TRUE(dir.exists("ONE.WAV"));
  // After the priority typed, the title carries the mark until the save.
  EXPECT_EQ(r.screens[9].title, "*AUDIOT.CK4 \u2014 Ombrelix");
  const ScreenDump* saved = screenWithFoot(r, "Wrote AUDIOT.CK4, AUDIOHED.CK4 and PATCH.TXT.");
  ASSERT_NE(saved, nullptr) << r.screens[10].text();
  EXPECT_EQ(saved->title, "AUDIOT.CK4 \u2014 Ombrelix");
  // The song editor says what its exports wrote.
  EXPECT_NE(screenWithFoot(r, "Wrote SONG.IMF."), nullptr);
  EXPECT_NE(screenWithFoot(r, "Wrote SONG.MID."), nullptr);
  EXPECT_TRUE(dir.exists("SONG.IMF"));
  EXPECT_TRUE(dir.exists("SONG.MID"));
}
