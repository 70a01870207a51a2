#include "app/edit_history.h"

#include <gtest/gtest.h>

#include <string>

#include "archive/audio_formats.h"
#include "fixtures.h"
#include "fixtures_audiot.h"
#include "support/program_run.h"

namespace {

// Every slot and counter, not only those up to the entry count: a step must
// give back the archive exactly.
void expectSameArchive(const SoundArchive& a, const SoundArchive& b, const std::string& what) {
  EXPECT_EQ(a.entryCount, b.entryCount) << what;
  EXPECT_EQ(a.pcCount, b.pcCount) << what;
  EXPECT_EQ(a.firstSong, b.firstSong) << what;
  EXPECT_EQ(a.songCount, b.songCount) << what;
  for (size_t i = 0; i < a.entries.size(); ++i) {
    const SoundEntry& x = a.entries[i];
    const SoundEntry& y = b.entries[i];
    EXPECT_TRUE(x.data == y.data && x.priority == y.priority && x.name == y.name && x.instrument == y.instrument)
        << what << ": entry " << i;
  }
}

// 399 entries shaped like a Keen 4 file: 150 PC, 150 AdLib sounds, 49 songs.
SoundArchive fullArchive() {
  SoundArchive a;
  a.entryCount = kMaxEntries;
  a.pcCount = 150;
  a.firstSong = 350;
  a.songCount = 49;
  for (int i = 0; i < kMaxEntries; ++i) {
    SoundEntry& e = a.entries[static_cast<size_t>(i)];
    e.data = Bytes(i >= a.firstSong ? 4000 : 60, static_cast<char>(i));
    e.priority = i % 100;
    e.name = "S" + std::to_string(i) + Bytes(1, '\0');
    if (i >= a.pcCount && i < 2 * a.pcCount) e.instrument = Bytes(kInstrumentBytes, '\x21');
  }
  return a;
}

HistoryStep named(const std::string& what) {
  HistoryStep step;
  step.what = what;
  return step;
}

TEST(EditHistory, StepsKeepOnlyWhatChangedAndGoBackAndForthExactly) {
  const SoundArchive original = fullArchive();
  SoundArchive a = original;
  EditHistory h;
  startHistory(h, a);
  EXPECT_FALSE(recordChange(h, a, named("nothing")));
  EXPECT_EQ(nextUndo(h), nullptr);

  // A priority, an instrument byte, and a song pasted into a reserved slot
  // (the slot after the last entry holds data too: it must come back).
  a.entries[3].priority = 77;
  a.entries[200].instrument[4] = 'x';
  a.entries[kMaxEntries].data = "lone";
  ASSERT_TRUE(recordChange(h, a, named("first")));
  const SoundArchive first = a;
  insertSongBeforeFirst(a, "song");
  ASSERT_TRUE(recordChange(h, a, named("second")));
  const SoundArchive second = a;
  ASSERT_NE(nextUndo(h), nullptr);
  EXPECT_EQ(nextUndo(h)->entries.size(), 1u);
  EXPECT_EQ(nextUndo(h)->countersAfter.firstSong, 349);
  // A small part of what a copy of the archive holds (about 220 KB).
  size_t archiveBytes = 0;
  for (const SoundEntry& e : original.entries) archiveBytes += e.data.size() + e.name.size() + e.instrument.size();
  EXPECT_LT(h.bytes, archiveBytes / 40);

  const HistoryStep* undone = undoChange(h, a);
  ASSERT_NE(undone, nullptr);
  EXPECT_EQ(undone->what, "second");
  expectSameArchive(a, first, "one undo");
  ASSERT_NE(undoChange(h, a), nullptr);
  expectSameArchive(a, original, "two undos");
  EXPECT_EQ(undoChange(h, a), nullptr);
  expectSameArchive(a, original, "nothing left to undo");
  ASSERT_NE(redoChange(h, a), nullptr);
  ASSERT_NE(redoChange(h, a), nullptr);
  expectSameArchive(a, second, "two redos");
  EXPECT_EQ(redoChange(h, a), nullptr);

  // A new change after an undo: the undone step is gone.
  ASSERT_NE(undoChange(h, a), nullptr);
  a.entries[5].name.clear();
  ASSERT_TRUE(recordChange(h, a, named("third")));
  EXPECT_EQ(nextRedo(h), nullptr);
  EXPECT_EQ(redoChange(h, a), nullptr);
  ASSERT_NE(undoChange(h, a), nullptr);
  expectSameArchive(a, first, "the third undone");
}

TEST(EditHistory, SongEditorStepsAreKeptWithoutAChangeToTheArchive) {
  SoundArchive a = fullArchive();
  EditHistory h;
  startHistory(h, a);
  HistoryStep step = named("type of entry 0");
  step.songBefore = SongEditorState{};
  step.songAfter = SongEditorState{};
  step.songAfter->song.songType = SongType::Bare;
  ASSERT_TRUE(recordChange(h, a, step));
  const HistoryStep* undone = undoChange(h, a);
  ASSERT_NE(undone, nullptr);
  ASSERT_TRUE(undone->songBefore.has_value());
  EXPECT_EQ(undone->songBefore->song.songType, SongType::LengthWord);
  EXPECT_TRUE(undone->entries.empty());
}

TEST(EditHistory, OldestStepsGoFirstByCountAndByBytes) {
  const struct {
    const char* what;
    size_t byteLimit;
    int changes;
    size_t dataBytes;  // the size of the data each change writes
    int kept;
  } cases[] = {
      {"250 small changes", kHistoryBytes, 250, 10, 200},
      {"fewer than the step limit", kHistoryBytes, 150, 10, 150},
      {"changes of 10 KB under 50 KB", 50000, 20, 10000, 2},
      {"one step bigger than the limit", 1000, 3, 5000, 1},
  };
  for (const auto& c : cases) {
    SoundArchive a = fullArchive();
    EditHistory h;
    h.byteLimit = c.byteLimit;
    startHistory(h, a);
    // Change k writes data of the size, its bytes all k, into entry 0.
    for (int k = 1; k <= c.changes; ++k) {
      a.entries[0].data = Bytes(c.dataBytes, static_cast<char>(k));
      ASSERT_TRUE(recordChange(h, a, named(std::to_string(k)))) << c.what;
    }
    EXPECT_LE(h.bytes, std::max(c.byteLimit, nextUndo(h)->bytes)) << c.what;
    int undone = 0;
    while (undoChange(h, a)) ++undone;
    EXPECT_EQ(undone, c.kept) << c.what;
    const Bytes oldest = c.kept == c.changes ? fullArchive().entries[0].data
                                             : Bytes(c.dataBytes, static_cast<char>(c.changes - c.kept));
    EXPECT_EQ(a.entries[0].data, oldest) << c.what;
    // Redone, the bytes of the steps are counted once again.
    while (redoChange(h, a)) {
    }
    EXPECT_EQ(a.entries[0].data, Bytes(c.dataBytes, static_cast<char>(c.changes))) << c.what;
    size_t sum = 0;
    for (const HistoryStep& s : h.undoSteps) sum += s.bytes;
    EXPECT_EQ(h.bytes, sum) << c.what;
  }
}

TEST(EditHistory, AFailedCommandLeavesNoStep) {
  SoundArchive a = fullArchive();
  EditHistory h;
  startHistory(h, a);
  a.entries[1].priority = 5;
  ASSERT_TRUE(recordChange(h, a, named("kept")));
  const SoundArchive kept = a;
  // A command makes a step, then fails; the caller puts the archive back.
  const uint64_t mark = historyMark(h);
  a.entries[2].priority = 6;
  ASSERT_TRUE(recordChange(h, a, named("inside")));
  a = kept;
  forgetChangesSince(h, mark, a);
  EXPECT_EQ(nextUndo(h)->what, "kept");
  EXPECT_FALSE(recordChange(h, a, named("nothing")));
  ASSERT_NE(undoChange(h, a), nullptr);
  EXPECT_EQ(a.entries[1].priority, 1);
  EXPECT_EQ(a.entries[2].priority, 2);
}

// ---- The running editor ----

void writeKeen4Demo(const ScratchFolder& dir) {
  const AudiotFiles f = buildKeen4Demo();
  dir.write("AUDIOT.CK4", f.data);
  dir.write("AUDIOHED.CK4", f.header);
  dir.write("AUDIODCT.CK4", f.dictionary);
}

// The files a quicksave of `file` writes, one after the other.
Bytes savedFiles(const ScratchFolder& dir, const std::string& file) {
  if (file == "SOUNDS.CK1") return dir.read(file);
  return dir.read(file) + "|" + dir.read("AUDIOHED.CK4") + "|" + dir.read("AUDIODCT.CK4");
}

struct SavedRun {
  RunResult run;
  Bytes saved;
};

// Runs the keys on a fresh copy of the file; they end with a quicksave.
SavedRun runAndSave(const std::string& file, const std::string& keys) {
  ScratchFolder dir;
  dir.write("SOUNDS.CK1", buildSndFile(demoSndSounds()));
  writeKeen4Demo(dir);
  SavedRun r{dir.run({file}, keys + "Q\nEsc\n"), {}};
  r.saved = savedFiles(dir, file);
  return r;
}

// The screen at which the program waited for the script's item, as in "key 12".
const ScreenDump& screenAt(const RunResult& r, const std::string& waitFor) {
  for (const ScreenDump& s : r.screens)
    if (s.waitFor == waitFor) return s;
  ADD_FAILURE() << "no screen at " << waitFor;
  static const ScreenDump none;
  return none;
}

// The last row of the screen at which the quicksave's key was read.
std::string footBeforeSave(const RunResult& r) {
  return r.screens.size() < 2 ? std::string() : r.screens[r.screens.size() - 2].row(29);
}

TEST(Undo, EveryKindOfChangeComesBackAsASaveWritesIt) {
  // The Keen 1-3 file: 12 PC speaker sounds. The Keen 4 demo: 6 PC speaker
  // and 6 AdLib sounds, reserved rows 12 to 17, songs 18 and 19.
  const struct {
    const char* file;
    const char* keys;  // the change, ending on the list
    const char* what;  // as the line of its undo names it
  } kinds[] = {
      {"SOUNDS.CK1", "Right\nEnter\n> 77\n", "priority of entry 0"},
      {"SOUNDS.CK1", "Down\nN\n> RENAMED\n", "name of entry 1"},
      {"SOUNDS.CK1", "Enter\nPgUp\nRight\nDel\nEnter\n", "sound of entry 0"},
      {"SOUNDS.CK1", "C\nDown\nV\n", "paste over the sound of entry 1"},
      {"SOUNDS.CK1", "Right\nRight\nC\nDown\nV\n", "paste over the name of entry 1"},
      {"SOUNDS.CK1", "R\n> ONE\nI\n> ONE\nDown\nDown\nV\n", "paste over the sound of entry 2"},
      {"SOUNDS.CK1", "L\n> HEARD\nI\n> HEARD.WAV\nx\nDown\nV\n", "paste over the sound of entry 1"},
      {"SOUNDS.CK1", "Ins\nEnter\n", "new sound as entry 12"},
      {"SOUNDS.CK1", "Del\nEnter\n", "removal of entry 11"},
      {"AUDIOT.CK4", "Down\nDown\nDown\nDown\nDown\nDown\nP\n> 99\n", "AdLib value 1 of entry 6"},
      {"AUDIOT.CK4", "Down\nDown\nDown\nDown\nDown\nDown\nA\nDown\nDown\nRight\nEnter\n> 99\n",
       "AdLib value 6 of entry 6"},
      {"AUDIOT.CK4", "Down\nDown\nDown\nDown\nDown\nDown\nA\nC\nLeft\nDown\nA\nV\n", "paste over the instrument of entry 7"},
      {"AUDIOT.CK4", "End\nC\nUp\nUp\nUp\nV\nEnter\n", "song pasted as entry 17"},
      {"AUDIOT.CK4", "End\nC\nUp\nV\n", "paste over the song of entry 18"},
      {"AUDIOT.CK4", "End\nB\n> TUNE\nI\n> TUNE.IMF\nUp\nV\n", "paste over the song of entry 18"},
      {"AUDIOT.CK4", "End\nEnter\nM\n> TUNE\nEsc\nI\n> TUNE.MID\nx\nUp\nV\n", "paste over the song of entry 18"},
      {"AUDIOT.CK4", "D\nEnter\n", "removal of the first song, entry 18"},
      {"AUDIOT.CK4", "End\nEnter\n1\n> y\nEsc\n", "type of entry 19"},
      {"AUDIOT.CK4", "End\nEnter\n2\n> 200\nEsc\n", "speed of entry 19"},
      {"AUDIOT.CK4", "End\nEnter\n3\n> 1\n> 2\n> y\nEsc\n", "crop of entry 19"},
      {"AUDIOT.CK4", "End\nEnter\n5\n> Name\n> Comment\nEsc\n", "tags of entry 19"},
  };
  const SavedRun untouchedSnd = runAndSave("SOUNDS.CK1", "");
  const SavedRun untouchedAudiot = runAndSave("AUDIOT.CK4", "");
  for (const auto& kind : kinds) {
    const std::string what = std::string(kind.file) + ": " + kind.what;
    const SavedRun& untouched = kind.file == std::string("SOUNDS.CK1") ? untouchedSnd : untouchedAudiot;
    const SavedRun changed = runAndSave(kind.file, kind.keys);
    const SavedRun undone = runAndSave(kind.file, std::string(kind.keys) + "Ctrl+Z\n");
    const SavedRun redone = runAndSave(kind.file, std::string(kind.keys) + "Ctrl+Z\nCtrl+Y\n");
    for (const SavedRun* r : {&untouched, &changed, &undone, &redone})
      ASSERT_EQ(r->run.exitStatus, 0) << what << r->run.stdErr;
    EXPECT_TRUE(changed.saved != untouched.saved) << what << ": the change saves nothing new";
    EXPECT_TRUE(undone.saved == untouched.saved) << what;
    EXPECT_TRUE(redone.saved == changed.saved) << what;
    EXPECT_EQ(footBeforeSave(undone.run), std::string("Undid: ") + kind.what) << what;
    EXPECT_EQ(footBeforeSave(redone.run), std::string("Redid: ") + kind.what) << what;
  }
}

TEST(Undo, TwoHundredFiftyChangesUndoToTheOldestTwoHundred) {
  std::string keys = "Right\n";
  for (int i = 1; i <= 250; ++i) keys += "Enter\n> " + std::to_string(i) + "\n";
  std::string undos;
  for (int i = 0; i < 201; ++i) undos += "Ctrl+Z\n";
  const SavedRun undone = runAndSave("SOUNDS.CK1", keys + undos);
  ASSERT_EQ(undone.run.exitStatus, 0) << undone.run.stdErr;
  // The 200th undo gives the priority of the 50th change; the 201st does nothing.
  const SavedRun fiftieth = runAndSave("SOUNDS.CK1", "Right\nEnter\n> 50\n");
  EXPECT_TRUE(undone.saved == fiftieth.saved);
  const std::vector<ScreenDump>& s = undone.run.screens;
  ASSERT_GE(s.size(), 3u);
  EXPECT_EQ(s[s.size() - 3].row(29), "Undid: priority of entry 0");
  EXPECT_EQ(s[s.size() - 2].row(29), "");
  EXPECT_TRUE(startsWith(s[s.size() - 2].row(7), "│   0│ $0 │  50│")) << s[s.size() - 2].row(7);
}

TEST(Undo, TheSelectionGoesToTheFieldTheStepChanged) {
  // The priority of entry 2 changed, then entry 8 selected: Ctrl+Z selects
  // the priority of entry 2 again, Ctrl+Y too after a move.
  const RunResult r = runAndSave("SOUNDS.CK1",
                                 "Down\nDown\nRight\nEnter\n> 9\nDown\nDown\nDown\nDown\nDown\nDown\nLeft\n"
                                 "Ctrl+Z\nHome\nCtrl+Y\n")
                          .run;
  ASSERT_EQ(r.exitStatus, 0) << r.stdErr;
  // The marker's first circle: column 1 (x 90) on the window row of entry 2.
  EXPECT_EQ(screenAt(r, "key 13").circles.substr(0, 9), " 10,214,1");  // entry 8, before Ctrl+Z
  for (const char* at : {"key 14", "key 16"})
    EXPECT_EQ(screenAt(r, at).circles.substr(0, 9), " 90,150,1") << at << screenAt(r, at).circles;
}

TEST(Undo, NothingToTakeBackChangesNothing) {
  // In the list, the PC speaker editor and the song editor of a file just
  // opened: the screen stays as it was.
  const struct {
    const char* file;
    const char* open;  // keys, then Ctrl+Z as item `items` + 1
    int items;
    const char* leave;
  } screens[] = {
      {"SOUNDS.CK1", "", 0, "Esc\n"},
      {"SOUNDS.CK1", "Enter\n", 1, "Enter\nEsc\n"},
      {"AUDIOT.CK4", "End\nEnter\n", 2, "Esc\nEsc\n"},
  };
  for (const auto& c : screens) {
    ScratchFolder dir;
    dir.write("SOUNDS.CK1", buildSndFile(demoSndSounds()));
    writeKeen4Demo(dir);
    const RunResult r = dir.run({c.file}, std::string(c.open) + "Ctrl+Z\nCtrl+Y\n" + c.leave);
    ASSERT_EQ(r.exitStatus, 0) << c.file << c.open << r.stdErr;
    const std::string opened = screenAt(r, "key " + std::to_string(c.items + 1)).text();
    for (int i = c.items + 2; i <= c.items + 3; ++i)
      EXPECT_EQ(screenAt(r, "key " + std::to_string(i)).text(), opened) << c.file << c.open << " key " << i;
  }
}

TEST(Undo, TheSongEditorStepsThroughItsOwnChanges) {
  // A name changed in the list, then in the song editor a speed change and
  // the tags; Ctrl+Z takes back the tags and the speed, then stops at the
  // change of the list; Ctrl+Y makes the speed change again.
  const std::string keys =
      "N\n> FIRST\nEnd\nEnter\n2\n> 200\n5\n> Name\n> Comment\n"  // items 1 to 9
      "Ctrl+Z\nCtrl+Z\nCtrl+Z\nCtrl+Y\nEsc\n";                       // 10 to 14
  const SavedRun stepped = runAndSave("AUDIOT.CK4", keys);
  ASSERT_EQ(stepped.run.exitStatus, 0) << stepped.run.stdErr;
  const SavedRun direct = runAndSave("AUDIOT.CK4", "N\n> FIRST\nEnd\nEnter\n2\n> 200\nEsc\n");
  EXPECT_TRUE(stepped.saved == direct.saved);
  const RunResult& r = stepped.run;
  const ScreenDump& opened = screenAt(r, "key 5");
  EXPECT_EQ(screenAt(r, "key 11").row(29), "Undid: tags of entry 19");
  EXPECT_EQ(screenAt(r, "key 11").row(4), opened.row(4));  // the name tag as it was
  EXPECT_EQ(screenAt(r, "key 12").row(29), "Undid: speed of entry 19");
  EXPECT_EQ(screenAt(r, "key 12").row(3), opened.row(3));  // the duration as it was
  EXPECT_NE(screenAt(r, "key 11").row(3), opened.row(3));
  EXPECT_EQ(screenAt(r, "key 13").row(29),
            "The last change is not one of this song's: Ctrl+Z in the list takes it back.");
  EXPECT_EQ(screenAt(r, "key 14").row(29), "Redid: speed of entry 19");
}

}  // namespace
