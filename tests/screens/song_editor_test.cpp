#include "screens/song_editor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>

#include "app/workspace.h"
#include "music/imf_song.h"
#include "music/midi_export.h"
#include "support/program_run.h"
#include "support/song_archives.h"
#include "music/song_bytes.h"

namespace {

// Keys and typed lines for an editor run inside the test process, in the
// notation of the key scripts: one character, "Esc", or "> typed line"; an
// "Esc" where a line is wanted cancels it. Every wait for input keeps the
// screen rows.
class QueuedInput : public ConsoleBackend {
 public:
  explicit QueuedInput(std::deque<std::string> items, std::vector<std::vector<std::string>>& screens)
      : items_(std::move(items)), screens_(screens) {}

  std::string pollKey(Console& console) override {
    screens_.push_back(screenRows(console));
    if (items_.empty() || items_.front()[0] == '>') {
      ADD_FAILURE() << "the editor waits for a key, the script has " << (items_.empty() ? "nothing" : items_.front());
      items_.clear();
      return "\x1b";
    }
    std::string item = items_.front();
    items_.pop_front();
    return item == "Esc" ? "\x1b" : item;
  }

  std::optional<std::string> readLine(Console& console, size_t) override {
    screens_.push_back(screenRows(console));
    if (!items_.empty() && items_.front() == "Esc") {
      items_.pop_front();
      printText(console, "\n");
      return std::nullopt;
    }
    if (items_.empty() || items_.front()[0] != '>') {
      ADD_FAILURE() << "the editor waits for a line, the script has " << (items_.empty() ? "nothing" : items_.front());
      items_.clear();
      return "";
    }
    std::string line = items_.front().substr(items_.front().size() > 1 && items_.front()[1] == ' ' ? 2 : 1);
    items_.pop_front();
    printText(console, line + "\n");
    return line;
  }

  ~QueuedInput() override {
    if (!items_.empty()) ADD_FAILURE() << "script items left over, the next is " << items_.front();
  }

 private:
  std::deque<std::string> items_;
  std::vector<std::vector<std::string>>& screens_;
};

struct EditorRun {
  Bytes data;  // the entry's data afterwards
  std::vector<std::vector<std::string>> screens;
};

// Opens the editor on the song as entry `row` and returns what it stored.
EditorRun editInMemory(const Bytes& song, int row, std::deque<std::string> script) {
  EditorRun run;
  Workspace ws;
  ws.console.backend = std::make_unique<QueuedInput>(std::move(script), run.screens);
  ws.archive.entryCount = static_cast<int16_t>(row + 1);
  ws.archive.firstSong = row;
  ws.archive.songCount = 1;
  ws.selection.selectedRow = static_cast<int16_t>(row);
  ws.archive.entries[row].data = song;
  editSong(ws);
  run.data = ws.archive.entries[row].data;
  ws.console.backend.reset();
  return run;
}


// 33600 ticks: one minute at 560 ticks a second.
const Bytes kMinute = recordsOf({{0x20, 0x01, 8400}, {0xB0, 0x31, 8400}, {0x43, 0x3F, 8400}, {0xB0, 0x11, 8400}});
const Bytes kTags = songTagBytes({"Title", "A comment"});

const std::string kTop = "┌" + [] {
  std::string s;
  for (int i = 0; i < 78; ++i) s += "─";
  return s;
}() + "┐";

std::string framed(const std::string& text) { return "│" + text + std::string(78 - text.size(), ' ') + "│"; }

TEST(SongEditor, ScreenOfATaggedLoneFile) {
  ScratchFolder dir;
  const Bytes file = withLengthWord(kMinute) + kTags;
  dir.write("SONG.IMF", file);
  const RunResult r = dir.run({"SONG.IMF"}, "x\nEsc\n");
  ASSERT_EQ(r.exitStatus, 0) << r.stdErr;
  ASSERT_EQ(r.screens.size(), 2u);
  const ScreenDump& s = r.screens[0];
  const std::string bottom = "└" + kTop.substr(3, kTop.size() - 6) + "┘";
  const std::vector<std::string> rows = {
      kTop,
      framed(" Editing IMF music."),
      framed(" Type:             1"),
      framed(" Duration:         60 seconds at 560 ticks\\second"),
      framed(" Song name:       Title"),
      framed(" Song comments:   A comment"),
      bottom,
      kTop,
      framed(" (1) Change type           (2) Change speed        (8) Export as DRO"),
      framed(" (3) Crop data from song   (4) Export\\save song    (9) Export as VGM"),
      framed(" (5) Change song tags      (6) Play song"),
      framed(" (7) Export as MIDI        Ctrl+Z undoes a change, Ctrl+Y redoes it."),
      framed(" Press Esc to quit."),
      bottom,
      "",
      "",
      "",
  };
  for (size_t i = 0; i < rows.size(); ++i) EXPECT_EQ(s.row(i), rows[i]) << "row " << i;
  EXPECT_EQ(r.screens[1].text(), s.text());  // an unknown key changes nothing
  EXPECT_EQ(dir.read("SONG.IMF"), file);     // leaving writes nothing to disk
}

TEST(SongEditor, TagsShowUpToTheirZeroByte) {
  Bytes tags = kTags;
  tags.replace(8, 3, "xyz");   // after "Title" and its zero byte
  tags.replace(28, 3, "zzz");  // after "A comment" and its zero byte
  const EditorRun run = editInMemory(withLengthWord(kMinute) + tags, 3, {"Esc"});
  EXPECT_EQ(run.screens[0][4], framed(" Song name:       Title"));
  EXPECT_EQ(run.screens[0][5], framed(" Song comments:   A comment"));
  EXPECT_EQ(run.data, withLengthWord(kMinute) + tags);  // the bytes themselves stay
}

TEST(SongEditor, OverlongRecordsAreFlagged) {
  ScratchFolder dir;
  dir.write("SONG.IMF", Bytes(2, '\0') + Bytes(kMaxSongBytes - 1, '\x01'));
  const RunResult r = dir.run({"SONG.IMF"}, "Esc\n");
  ASSERT_EQ(r.exitStatus, 0) << r.stdErr;
  EXPECT_EQ(r.last().row(6), framed(" FILE EXCEEDS MAXIMUM LENGTH!"));
  EXPECT_EQ(r.last().row(2), framed(" Type:             0"));

  dir.write("SONG.IMF", Bytes(2, '\0') + Bytes(kMaxSongBytes - 2, '\x01'));
  EXPECT_EQ(dir.run({"SONG.IMF"}, "Esc\n").last().row(6), "└" + kTop.substr(3, kTop.size() - 6) + "┘");
}

TEST(SongEditor, TypeChangeOnEverySong) {
  // A lone file (entry 3) changes its type too; leaving then asks, as the
  // change is in no file yet.
  ScratchFolder dir;
  const Bytes tagged = withLengthWord(kMinute) + kTags;
  dir.write("SONG.IMF", tagged);
  const RunResult lone = dir.run({"SONG.IMF"}, "1\n> y\nEsc\n> n\n4\n> BARE\nEsc\n");
  ASSERT_EQ(lone.exitStatus, 0) << lone.stdErr;
  ASSERT_EQ(lone.screens.size(), 7u);
  EXPECT_EQ(lone.screens[2].row(2), framed(" Type:             0"));
  EXPECT_EQ(lone.screens[3].row(16), "Leave without saving? (y/n)");
  // Once exported, Esc leaves at once.
  // Type 0: the records alone, led by the 00 00 00 00 record that marks the type.
  const Bytes bare = recordsOf({{0, 0, 0}}) + kMinute;
  EXPECT_EQ(dir.read("BARE.IMF"), bare);
  EXPECT_EQ(dir.read("SONG.IMF"), tagged);

  // Esc at the question keeps the type.
  EXPECT_EQ(editInMemory(tagged, 3, {"1", "Esc", "Esc"}).data, tagged);

  const EditorRun once = editInMemory(tagged, 3, {"1", "> y", "Esc"});
  EXPECT_EQ(once.data, bare);
  const std::vector<std::string>& asked = once.screens[1];
  EXPECT_EQ(asked[16], "WARNING! Changing the song type may make it unuseable by some games!");
  EXPECT_EQ(asked[17], "This may of course be your intention. Type 0 is used by games like");
  EXPECT_EQ(asked[18], "Cosmo's Cosmic Adventure, while Type 1 is used by all AUDIO.xxx games.");
  EXPECT_EQ(asked[19], "Are you SURE you want to change the song type (y/n)?");
  EXPECT_EQ(once.screens[2][2], framed(" Type:             0"));
  EXPECT_EQ(once.screens[2][4], framed(" Song name:"));

  // Back to type 1, the tags stay gone.
  EXPECT_EQ(editInMemory(tagged, 0, {"1", "> y", "1", "> Y", "Esc"}).data, withLengthWord(kMinute));
  EXPECT_EQ(editInMemory(tagged, 0, {"1", "> yes", "1", "> n", "Esc"}).data, tagged);
  // Type 0 becomes type 1 with a length word.
  const Bytes type0 = recordsOf({{0, 0, 0}}) + kMinute;
  EXPECT_EQ(editInMemory(type0, 0, {"1", "> Y", "Esc"}).data, withLengthWord(type0));
}

TEST(SongEditor, UndoInALoneFile) {
  // The type changed and undone: the song is as opened, Esc leaves at once.
  ScratchFolder dir;
  const Bytes tagged = withLengthWord(kMinute) + kTags;
  dir.write("SONG.IMF", tagged);
  const RunResult undone = dir.run({"SONG.IMF"}, "1\n> y\nCtrl+Z\nEsc\n");
  ASSERT_EQ(undone.exitStatus, 0) << undone.stdErr;
  ASSERT_EQ(undone.screens.size(), 4u);
  for (size_t row = 0; row < 29; ++row) EXPECT_EQ(undone.screens[3].row(row), undone.screens[0].row(row)) << row;
  EXPECT_EQ(undone.screens[3].row(29), "Undid: type of the song");
  // Redone, it asks; the export writes the type-0 song.
  const RunResult redone = dir.run({"SONG.IMF"}, "1\n> y\nCtrl+Z\nCtrl+Y\nEsc\n> n\n4\n> BARE\nEsc\n");
  ASSERT_EQ(redone.exitStatus, 0) << redone.stdErr;
  EXPECT_EQ(redone.screens[4].row(29), "Redid: type of the song");
  EXPECT_EQ(redone.screens[4].row(2), framed(" Type:             0"));
  EXPECT_EQ(dir.read("BARE.IMF"), recordsOf({{0, 0, 0}}) + kMinute);
  EXPECT_EQ(dir.read("SONG.IMF"), tagged);
}

TEST(SongEditor, EscStoresTheSongAgain) {
  struct Case {
    const char* what;
    Bytes before, after;
  };
  const Case cases[] = {
      {"tagged", withLengthWord(kMinute) + kTags, withLengthWord(kMinute) + kTags},
      {"untagged", withLengthWord(kMinute), withLengthWord(kMinute)},
      {"type 0", recordsOf({{0, 0, 0}}) + kMinute, recordsOf({{0, 0, 0}}) + kMinute},
      {"87 extra bytes", withLengthWord(kMinute) + kTags.substr(0, 87), withLengthWord(kMinute)},
      {"89 extra bytes", withLengthWord(kMinute) + kTags + "!", withLengthWord(kMinute)},
      {"length word 0 is type 0", withLengthWord({}) + kMinute, withLengthWord({}) + kMinute},
  };
  for (const Case& c : cases) EXPECT_EQ(editInMemory(c.before, 3, {"Esc"}).data, c.after) << c.what;
}

TEST(SongEditor, SpeedChangeAndTheDurationItGives) {
  const EditorRun run = editInMemory(withLengthWord(kMinute), 3, {"2", "> 200", "Esc"});
  const std::vector<std::string>& asked = run.screens[1];
  const std::vector<std::string> prompt = {
      "Enter new speed, current speed is taken to be 100, so",
      "200 doubles the delays: the song plays at half speed. Common conversions are:",
      "     280  560  700",
      "280  100  200  250",
      "560   50  100  125",
      "700   40   80  100",
      "",
      "?",
  };
  for (size_t i = 0; i < prompt.size(); ++i) EXPECT_EQ(asked[16 + i], prompt[i]);
  // Twice the delays: the minute lasts two.
  EXPECT_EQ(run.screens[2][3], framed(" Duration:         120 seconds at 560 ticks\\second"));
  EXPECT_EQ(run.data, withLengthWord(recordsOf({{0x20, 0x01, 16800}, {0xB0, 0x31, 16800},
                                                  {0x43, 0x3F, 16800}, {0xB0, 0x11, 16800}})));
  // 50 rounds the halves to even.
  const Bytes odd = withLengthWord(recordsOf({{0x20, 1, 1}, {0x20, 2, 3}}));
  EXPECT_EQ(editInMemory(odd, 3, {"2", "> 50", "Esc"}).data, withLengthWord(recordsOf({{0x20, 1, 0}, {0x20, 2, 2}})));
  // No answer, or Esc, keeps every delay (a typed 0 would clear them).
  for (const char* none : {"> ", "Esc"}) {
    const EditorRun kept = editInMemory(withLengthWord(kMinute), 3, {"2", none, "Esc"});
    EXPECT_EQ(kept.data, withLengthWord(kMinute)) << none;
    EXPECT_EQ(kept.screens[2][3], framed(" Duration:         60 seconds at 560 ticks\\second")) << none;
  }
}

// A minute of records, one every 10 seconds: setup writes between notes.
const Bytes kCropSong = recordsOf({
    {0xB0, 0x01, 5600},  // 10 s
    {0x20, 0x02, 5600},  // 20 s
    {0xA0, 0x03, 5600},  // 30 s
    {0x40, 0x04, 5600},  // 40 s
    {0xB0, 0x05, 5600},  // 50 s
    {0xE0, 0x06, 5600},  // 60 s
});

TEST(SongEditor, TypedNumbersThatAreNoneAreRefusedWithALine) {
  // A speed must be a whole number from 1 to 399, a crop bound a time; what
  // is refused is named on the foot row and the song stays as it was.
  ScratchFolder dir;
  dir.write("SONG.IMF", withLengthWord(kCropSong));
  const struct {
    const char* keys;
    const char* line;
  } cases[] = {
      {"2\n> 3x0\n", "3x0 is not a number from 1 to 399"},
      {"2\n> 400\n", "400 is not a number from 1 to 399"},
      {"2\n> 0\n", "0 is not a number from 1 to 399"},
      {"2\n> 150.5\n", "150.5 is not a number from 1 to 399"},
      {"3\n> abc\n", "abc is not a time: seconds, ticks from 1000 on, or minutes:seconds"},
      {"3\n> 10\n> 2x\n", "2x is not a time: seconds, ticks from 1000 on, or minutes:seconds"},
      {"3\n> 1:x\n", "1:x is not a time: seconds, ticks from 1000 on, or minutes:seconds"},
      {"3\n> -5\n", "-5 is not a time: seconds, ticks from 1000 on, or minutes:seconds"},
  };
  for (const auto& c : cases) {
    const RunResult r = dir.run({"SONG.IMF"}, std::string(c.keys) + "4\n> OUT\nEsc\n");
    ASSERT_EQ(r.exitStatus, 0) << c.keys << r.stdErr;
    const ScreenDump* after = nullptr;
    for (const ScreenDump& sc : r.screens)
      if (sc.row(29) == c.line) after = &sc;
    ASSERT_NE(after, nullptr) << c.keys << r.last().text();
    EXPECT_EQ(after->row(3), framed(" Duration:         60 seconds at 560 ticks\\second")) << c.keys;
    EXPECT_EQ(songWithoutExportTag(dir.read("OUT.IMF")), withLengthWord(kCropSong)) << c.keys;
  }
}

TEST(SongEditor, EveryFigureFollowsEachCrop) {
  // Two crops of the minute leave 40 s, then 30 s: the duration line and the
  // crop's own figures follow each.
  const EditorRun run = editInMemory(withLengthWord(kCropSong), 3,
                                     {"3", "> 5", "> 45", "> y", "3", "> 5", "> 30", "> y", "3", "Esc", "Esc"});
  ASSERT_EQ(run.screens.size(), 11u);
  EXPECT_EQ(run.screens[4][3], framed(" Duration:         40 seconds at 560 ticks\\second"));
  EXPECT_EQ(run.screens[5][16], "Song is 22400 ticks long or 40 seconds long at 560 ticks per sec");
  EXPECT_EQ(run.screens[8][3], framed(" Duration:         30 seconds at 560 ticks\\second"));
  EXPECT_EQ(run.screens[9][16], "Song is 16800 ticks long or 30 seconds long at 560 ticks per sec");
  EXPECT_EQ(run.data, withLengthWord(recordsOf({{0xB0, 0x01, 5600}, {0xB0, 0x05, 5600}, {0xE0, 0x06, 5600}})));
}

TEST(SongEditor, CropKeepsTheSetupRecordsWithN) {
  const EditorRun run = editInMemory(withLengthWord(kCropSong) + kTags, 3, {"3", "> 0:5", "> 45", "> n", "Esc"});
  // The prompts stand below the boxes while the bounds are typed.
  const std::vector<std::string>& typing = run.screens[2];
  const std::vector<std::string> prompt = {
      "Song is 33600 ticks long or 60 seconds long at 560 ticks per sec",
      "Values larger than 1000 are in ticks, values less than 1000 are in seconds",
      "(decimals allowed.) values of the form x:yy are minutes\\seconds.",
      "",
      "Enter value for start of data segment to delete.",
      "(A value of 0 will be taken as the song start.)",
      "? 0:5",
      "",
      "Enter value of end of data segment to delete.",
      "(A value of 0 will be taken as the song end.)",
      "?",
  };
  for (size_t i = 0; i < prompt.size(); ++i) EXPECT_EQ(typing[16 + i], prompt[i]);
  // Before the last question the song view marks the stretch from 5 s to
  // 45 s (columns 7 and 60 of the 79 after the lane numbers) in every lane.
  // The question stands below the boxes, the view under it.
  const std::vector<std::string>& asked = run.screens[3];
  const auto question = std::find(asked.begin(), asked.end(), "Cut instrument data along with note data (y/n)?");
  ASSERT_NE(question, asked.end());
  ASSERT_LT(question - asked.begin(), 20);
  std::string marked;
  for (int c = 1; c < 80; ++c) marked += c == 7 || c == 60 ? "║" : c > 7 && c < 60 ? "░" : " ";
  marked = marked.substr(0, marked.find_last_not_of(' ') + 1);
  for (int lane = 0; lane < 9; ++lane) EXPECT_EQ(*(question + 1 + lane), std::to_string(lane + 1) + marked) << lane;
  // Head up to 10 s (the first record reaching 5 s), tail from 40 s (the
  // last record ending at or before 45 s); in between the setup write at
  // 20 s stays with delay 0 and the note write at 30 s goes.
  EXPECT_EQ(run.data, withLengthWord(recordsOf({{0xB0, 0x01, 5600},
                                                 {0x20, 0x02, 0},
                                                 {0x40, 0x04, 5600},
                                                 {0xB0, 0x05, 5600},
                                                 {0xE0, 0x06, 5600}})) +
                          kTags);

  // With y the setup write inside the stretch goes as well; start 0 and end 0
  // keep nothing but the setup records.
  const Bytes cut = editInMemory(withLengthWord(kCropSong), 3, {"3", "> 11", "> 0:51", "> Y", "Esc"}).data;
  EXPECT_EQ(cut, withLengthWord(recordsOf({{0xB0, 0x01, 5600}, {0x20, 0x02, 5600}, {0xB0, 0x05, 5600}, {0xE0, 0x06, 5600}})));
  const Bytes whole = editInMemory(withLengthWord(kCropSong), 3, {"3", "> 0", "> 0", "> n", "Esc"}).data;
  EXPECT_EQ(whole, withLengthWord(recordsOf({{0x20, 0x02, 0}, {0x40, 0x04, 0}, {0xE0, 0x06, 0}})));
}

TEST(SongEditor, CropStartNotBeforeEndReturnsToTheEditor) {
  // The tags typed before the mistake are still there afterwards; the
  // export writes them.
  ScratchFolder dir;
  dir.write("SONG.IMF", withLengthWord(kMinute) + kTags);
  for (const char* bounds : {"> 1000\n> 1000\n", "> 30\n> 20\n", "> 1:30\n> 0\n"}) {
    const RunResult r =
        dir.run({"SONG.IMF"}, std::string("5\n> Name\n> Words\n3\n") + bounds + "x\n4\n> OUT\nEsc\n");
    ASSERT_EQ(r.exitStatus, 0) << r.stdErr;
    ASSERT_EQ(r.screens.size(), 10u) << bounds;
    const ScreenDump& s = r.screens[6];
    EXPECT_EQ(s.row(1), "ERROR WITH FILE Name") << bounds;  // the song name; its zero padding shows blank
    EXPECT_EQ(s.row(4), "Segment start cannot be after segment end!") << bounds;
    EXPECT_EQ(r.screens[7].row(4), framed(" Song name:       Name")) << bounds;
    EXPECT_EQ(dir.read("OUT.IMF"), withLengthWord(kMinute) + songTagBytes({"Name", "Words"})) << bounds;
  }
  // No answer to either bound leaves the song as it is.
  for (const auto& script : std::vector<std::deque<std::string>>{{"3", "> ", "Esc"}, {"3", "> 10", "Esc", "Esc"}})
    EXPECT_EQ(editInMemory(withLengthWord(kCropSong), 3, script).data, withLengthWord(kCropSong));
}

TEST(SongEditor, LoneFileExportedUnderANewName) {
  ScratchFolder dir;
  const Bytes type0 = recordsOf({{0, 0, 0}}) + kMinute;
  dir.write("SONG.IMF", type0);
  // Type 0 goes out as it is, without a length word; tags typed in the
  // editor go with a type-1 song only, so this file gets none.
  const RunResult r = dir.run({"SONG.IMF"}, "4\n> NEWSONG\n5\n> Name\n> Comment\nS\n> TAGGED\nEsc\n");
  ASSERT_EQ(r.exitStatus, 0) << r.stdErr;
  EXPECT_EQ(r.screens[1].row(16), "Save sound file IMF song as:");
  EXPECT_EQ(r.screens[2].row(2), framed(" Type:             0"));
  EXPECT_EQ(dir.read("NEWSONG.IMF"), type0);
  EXPECT_EQ(dir.read("TAGGED.IMF"), type0);
  EXPECT_EQ(dir.read("SONG.IMF"), type0);

  dir.write("SONG.IMF", withLengthWord(kMinute));
  const RunResult tagged = dir.run({"SONG.IMF"}, "T\n> Name\n> Comment\nq\n> COPY\nEsc\n");
  ASSERT_EQ(tagged.exitStatus, 0) << tagged.stdErr;
  EXPECT_EQ(dir.read("COPY.IMF"), withLengthWord(kMinute) + songTagBytes({"Name", "Comment"}));
}

TEST(SongEditor, MidiExportOfTheSongAsEdited) {
  const Bytes records = noteRecords(6, 140);
  const struct {
    const char* file;
    const char* keys;
    const char* written;  // empty: no MIDI file
    Bytes expected;
  } cases[] = {
      {"SONG.IMF", "7\n> OUT\nEsc\n", "OUT.MID", convertImfToMidi(records, 560)},
      // A .WLF song plays at 700 ticks a second, and its MIDI file lasts as long.
      {"SONG.WLF", "m\n> OUT\nEsc\n", "OUT.MID", convertImfToMidi(records, 700)},
      // A MIDI file is no export of the song: leaving asks about the change.
      {"SONG.IMF", "2\n> 200\nM\n> slow\nEsc\n> y\n", "slow.MID", convertImfToMidi(changeSongSpeed(records, 200), 560)},
      {"SONG.IMF", "7\n> \nEsc\n", "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.file) + " " + c.keys);
    ScratchFolder dir;
    const Bytes song = withLengthWord(records) + kTags;
    dir.write(c.file, song);
    const RunResult r = dir.run({c.file}, c.keys);
    ASSERT_EQ(r.exitStatus, 0) << r.stdErr;
    bool asked = false;
    for (const ScreenDump& screen : r.screens) asked = asked || screen.row(16) == "Save MIDI file as:";
    EXPECT_TRUE(asked);
    std::vector<std::string> midiFiles;
    for (const std::string& name : folderEntries(dir.path()))
      if (endsWith(upperCase(name), ".MID")) midiFiles.push_back(name);
    if (std::string(c.written).empty()) {
      EXPECT_TRUE(midiFiles.empty());
    } else {
      EXPECT_EQ(midiFiles, std::vector<std::string>{c.written});
      EXPECT_TRUE(dir.read(c.written) == c.expected);
    }
    EXPECT_EQ(dir.read(c.file), song);
  }
}

TEST(SongEditor, ChangeTags) {
  const EditorRun run = editInMemory(withLengthWord(kMinute), 3, {"t", "> Overture, part 1", "> ", "Esc"});
  const std::vector<std::string>& asked = run.screens[2];
  EXPECT_EQ(asked[16], "Enter song name:");
  EXPECT_EQ(asked[17], "Max length:---v");
  EXPECT_EQ(asked[18], "? Overture, part 1");
  EXPECT_EQ(asked[19], "Enter song comment:");
  EXPECT_EQ(asked[20], "Maximum length:" + std::string(47, '-') + "v");
  // The answer ends at the comma; an empty comment is still a tag.
  EXPECT_EQ(run.data, withLengthWord(kMinute) + songTagBytes({"Overture", ""}));
  EXPECT_EQ(run.screens[3][4], framed(" Song name:       Overture"));

  const Bytes longName = editInMemory(withLengthWord(kMinute), 3, {"5", "> ABCDEFGHIJKLMNOPQ", "> c", "Esc"}).data;
  EXPECT_EQ(parseSong(longName).songName, "ABCDEFGHIJKLMNO");
}

TEST(SongEditor, OverlongRecordsAreNeitherStoredNorExported) {
  // Type 0 data too long for a length word exports as it is (Esc cancels
  // the name here); made type 1 it can be neither exported nor stored.
  const Bytes big = Bytes(2, '\0') + Bytes(65536, '\x20');
  const EditorRun run = editInMemory(big, 0, {"4", "Esc", "1", "> y", "4", "x", "Esc", "x"});
  EXPECT_EQ(run.data, big);
  EXPECT_EQ(run.screens[1][17], "Save sound file IMF song as:");
  // The warning line moves the output one row down.
  EXPECT_EQ(run.screens[5][6], framed(" FILE EXCEEDS MAXIMUM LENGTH!"));
  EXPECT_EQ(run.screens[5][17], "The song's records are longer than 65535 bytes, too long for its length word.");
  EXPECT_EQ(run.screens[5][18], "It cannot be exported.");
  EXPECT_EQ(run.screens[7][18], "It is not stored; the entry keeps the data it had before.");
}

}  // namespace
