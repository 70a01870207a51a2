#include <gtest/gtest.h>

#include <deque>
#include <sstream>

#include "app/workspace.h"
#include "archive/audio_formats.h"
#include "console/dialogs.h"
#include "fixtures.h"
#include "screens/pc_sound_editing.h"
#include "screens/pc_sound_editor.h"
#include "support/program_run.h"

namespace {

// ---- the editing steps on their own ----

Bytes samples(std::initializer_list<int> values) { return bytesOf(values); }

Bytes counting(int n) {
  Bytes b;
  for (int i = 1; i <= n; ++i) b.push_back(static_cast<char>(i));
  return b;
}

TEST(PcSoundEditing, GraphWindow) {
  const struct {
    int64_t cursor, length, first;
  } cases[] = {
      {1, 100, 1},   {39, 100, 1},  {40, 100, 2},  {60, 100, 22}, {99, 100, 24}, {100, 100, 24},
      {104, 100, 24},  // past the end after Right from a Tab past a short sound
      {50, 78, 2},   {39, 78, 1},   {10, 5, 1},    {1, 0, 1},     {1, 1, 1},
  };
  for (const auto& c : cases)
    EXPECT_EQ(firstShownSample(c.cursor, c.length), c.first) << "cursor " << c.cursor << " length " << c.length;
}

TEST(PcSoundEditing, KeysChangeSamplesAndCursor) {
  const struct {
    const char* what;
    Bytes before;
    int64_t cursor;
    char key;
    Bytes after;
    int64_t cursorAfter;
  } cases[] = {
      {"delete inside", samples({1, 2, 3}), 2, kKeyDelete, samples({1, 3}), 2},
      {"delete the last", samples({1, 2, 3}), 3, 'D', samples({1, 2}), 2},
      {"delete the only sample", samples({7}), 1, 'D', Bytes(), 1},
      {"delete past the end", samples({1, 2}), 10, kKeyDelete, samples({1, 2}), 2},
      {"delete on an empty sound", Bytes(), 1, kKeyDelete, Bytes(), 1},
      {"insert copies the sample", samples({1, 2, 3}), 2, 'I', samples({1, 2, 2, 3}), 2},
      {"insert past the end", samples({1, 2}), 10, kKeyInsert, samples({1, 2, 0, 0}), 10},
      {"page up stops at 0", samples({5}), 1, kKeyPageUp, samples({0}), 1},
      {"page up by 10", samples({9, 15}), 2, kKeyPageUp, samples({9, 5}), 2},
      {"page down stops at 255", samples({250}), 1, kKeyPageDown, samples({255}), 1},
      {"page down by 10", samples({244}), 1, kKeyPageDown, samples({254}), 1},
      {"page down past the end", samples({1, 2}), 10, kKeyPageDown, samples({1, 2, 10}), 10},
      {"up wraps from 0", samples({3, 0}), 2, kKeyUp, samples({3, 255}), 2},
      {"up by 1", samples({1}), 1, kKeyUp, samples({0}), 1},
      {"down wraps from 255", samples({255}), 1, kKeyDown, samples({0}), 1},
      {"down on an empty sound", Bytes(), 1, kKeyDown, samples({1}), 1},
      {"left stops at 1", samples({1, 2}), 1, kKeyLeft, samples({1, 2}), 1},
      {"right inside", samples({1, 2}), 1, kKeyRight, samples({1, 2}), 2},
      {"right past the last repeats it", samples({1, 2}), 2, kKeyRight, samples({1, 2, 2}), 3},
      {"right past the end appends silence", samples({1, 2}), 10, kKeyRight, samples({1, 2, 0}), 11},
      {"home", samples({1, 2}), 2, kKeyHome, samples({1, 2}), 1},
      {"end", samples({1, 2, 3}), 1, kKeyEnd, samples({1, 2, 3}), 3},
      {"end on an empty sound", Bytes(), 1, kKeyEnd, Bytes(), 1},
      {"tab by 10", counting(15), 3, kKeyTab, counting(15), 13},
      {"tab near the end", counting(15), 13, kKeyTab, counting(15), 10},
      {"tab on a short sound", counting(5), 1, kKeyTab, counting(5), 10},
      {"tab on a long sound", counting(100), 89, kKeyTab, counting(100), 99},
      {"tab at length - 10", counting(100), 90, kKeyTab, counting(100), 10},
      {"other key", samples({1, 2}), 2, 'k', samples({1, 2}), 2},
  };
  for (const auto& c : cases) {
    PcEditState s;
    s.workSamples = c.before;
    s.cursor = c.cursor;
    EXPECT_EQ(applyPcEditKey(s, c.key), PcEditAction::Continue) << c.what;
    EXPECT_EQ(s.workSamples, c.after) << c.what;
    EXPECT_EQ(s.cursor, c.cursorAfter) << c.what;
  }
}

TEST(PcSoundEditing, LeavingKeysKeepTheWorkingCopy) {
  const struct {
    char key;
    PcEditAction action;
  } cases[] = {{kKeyEnter, PcEditAction::Store}, {' ', PcEditAction::StoreAndPlay}, {kKeyEsc, PcEditAction::Restore}};
  for (const auto& c : cases) {
    PcEditState s;
    s.workSamples = samples({4, 5});
    s.cursor = 2;
    EXPECT_EQ(applyPcEditKey(s, c.key), c.action);
    EXPECT_EQ(s.workSamples, samples({4, 5}));
    EXPECT_EQ(s.cursor, 2);
  }
}

TEST(PcSoundEditing, OpenAndStoreInBothForms) {
  // Byte form: the closing byte is dropped and put back.
  PcEditState b = openPcEdit(samples({5, 6, 0}), SoundForm::Byte);
  EXPECT_EQ(b.workSamples, samples({5, 6}));
  EXPECT_EQ(pcEditResult(b.workSamples, SoundForm::Byte), samples({5, 6, 0}));
  EXPECT_EQ(openPcEdit(Bytes(), SoundForm::Byte).workSamples, Bytes());
  EXPECT_EQ(pcEditResult(Bytes(), SoundForm::Byte), samples({0}));
  // Word form: 1000 and 2000 are no multiples of the conversion step, so
  // storing gives other words than those opened.
  PcEditState w = openPcEdit(bytesOf({0xE8, 0x03, 0xD0, 0x07, 0xFF, 0xFF}), SoundForm::Word);
  EXPECT_EQ(w.workSamples, samples({13, 27}));
  EXPECT_EQ(w.savedData, bytesOf({0xE8, 0x03, 0xD0, 0x07, 0xFF, 0xFF}));
  EXPECT_EQ(pcEditResult(w.workSamples, SoundForm::Word), bytesOf({0xCA, 0x03, 0xDF, 0x07, 0xFF, 0xFF}));  // 970, 2015
  EXPECT_EQ(openPcEdit(Bytes(), SoundForm::Word).workSamples, Bytes());
  EXPECT_EQ(pcEditResult(Bytes(), SoundForm::Word), bytesOf({0xFF, 0xFF}));
}

TEST(PcSoundEditing, WordFormKeepsTheWordsOfUnchangedTones) {
  // 1000, 2000 and 3000 are no multiples of the conversion step: converted
  // they would come back as 970, 2015 and 2985.
  Bytes words;
  for (const int w : {1000, 2000, 3000, 0xFFFF}) appendU16(words, static_cast<uint32_t>(w));
  auto wordsOf = [](std::initializer_list<int> values) {
    Bytes b;
    for (const int w : values) appendU16(b, static_cast<uint32_t>(w));
    return b;
  };
  const struct {
    const char* what;
    Bytes data;
    std::vector<char> keys;
    Bytes stored;
  } cases[] = {
      {"no key", words, {}, words},
      {"moving only", words, {kKeyRight, kKeyEnd, kKeyHome, kKeyTab}, words},
      {"data without its closing word", wordsOf({1000, 2000}), {}, wordsOf({1000, 2000})},
      {"the first tone changed", words, {kKeyDown}, wordsOf({1045, 2000, 3000, 0xFFFF})},  // 14 x 74.63
      {"a copy inserted after the second", words, {kKeyRight, kKeyInsert},
       wordsOf({1000, 2000, 2015, 3000, 0xFFFF})},
      {"the first deleted", words, {kKeyDelete}, wordsOf({2000, 3000, 0xFFFF})},
      {"one added past the end", words, {kKeyEnd, kKeyRight}, wordsOf({1000, 2000, 3000, 2985, 0xFFFF})},
  };
  for (const auto& c : cases) {
    PcEditState s = openPcEdit(c.data, SoundForm::Word);
    for (const char key : c.keys) EXPECT_EQ(applyPcEditKey(s, key), PcEditAction::Continue) << c.what;
    EXPECT_EQ(storedPcData(s, SoundForm::Word), c.stored) << c.what;
  }
  // Byte form keeps the data as opened until a key changes it.
  const Bytes bytes = samples({5, 6, 0});
  PcEditState b = openPcEdit(bytes + "x", SoundForm::Byte);
  EXPECT_EQ(storedPcData(b, SoundForm::Byte), bytes + "x");
  applyPcEditKey(b, kKeyDown);
  EXPECT_EQ(storedPcData(b, SoundForm::Byte), samples({6, 6, 0, 0}));
}

TEST(PcSoundEditing, CtrlZAndCtrlYStepThroughTheEdits) {
  // Word form: tones that come back by an undo keep their words again.
  Bytes words;
  for (const int w : {1000, 2000, 3000, 0xFFFF}) appendU16(words, static_cast<uint32_t>(w));
  PcEditState s = openPcEdit(words, SoundForm::Word);
  PcEditHistory h;
  const struct {
    char key;
    Bytes samples;  // afterwards
    int64_t cursor;
    const char* line;
  } turns[] = {
      {kKeyUndo, samples({13, 27, 40}), 1, ""},  // nothing to undo
      {kKeyDown, samples({14, 27, 40}), 1, ""},
      {kKeyRight, samples({14, 27, 40}), 2, ""},  // moving is no step
      {kKeyDelete, samples({14, 40}), 2, ""},
      {kKeyEnd, samples({14, 40}), 2, ""},
      {kKeyRight, samples({14, 40, 40}), 3, ""},
      {kKeyUndo, samples({14, 40}), 2, "Undid: tone 3 added"},
      {kKeyUndo, samples({14, 27, 40}), 2, "Undid: deletion of tone 2"},
      {kKeyRedo, samples({14, 40}), 2, "Redid: deletion of tone 2"},
      {kKeyUndo, samples({14, 27, 40}), 2, "Undid: deletion of tone 2"},
      {kKeyUndo, samples({13, 27, 40}), 1, "Undid: value of tone 1"},
      {kKeyUndo, samples({13, 27, 40}), 1, ""},
      // The working copy as it stood before the undo, the cursor too.
      {kKeyRedo, samples({14, 27, 40}), 2, "Redid: value of tone 1"},
      // A new edit: the undone ones are gone.
      {'I', samples({14, 27, 27, 40}), 2, ""},
      {kKeyRedo, samples({14, 27, 27, 40}), 2, ""},
      {kKeyUndo, samples({14, 27, 40}), 2, "Undid: copy of tone 2"},
      {kKeyUndo, samples({13, 27, 40}), 1, "Undid: value of tone 1"},
  };
  for (size_t i = 0; i < std::size(turns); ++i) {
    const PcEditTurn turn = applyPcEditorKey(s, h, turns[i].key);
    EXPECT_EQ(turn.action, PcEditAction::Continue) << "turn " << i;
    EXPECT_EQ(s.workSamples, turns[i].samples) << "turn " << i;
    EXPECT_EQ(s.cursor, turns[i].cursor) << "turn " << i;
    EXPECT_EQ(turn.line, turns[i].line) << "turn " << i;
  }
  // Every edit undone: Enter stores the words as opened.
  EXPECT_EQ(storedPcData(s, SoundForm::Word), words);
  EXPECT_EQ(s.savedData, words);
  EXPECT_EQ(applyPcEditorKey(s, h, kKeyEnter).action, PcEditAction::Store);

  // 250 edits: the last 200 can be undone.
  PcEditState b = openPcEdit(samples({0, 0}), SoundForm::Byte);
  PcEditHistory limited;
  for (int i = 0; i < 250; ++i) applyPcEditorKey(b, limited, kKeyDown);
  int undone = 0;
  while (!applyPcEditorKey(b, limited, kKeyUndo).line.empty()) ++undone;
  EXPECT_EQ(undone, 200);
  EXPECT_EQ(b.workSamples, samples({50}));
}

TEST(PcSoundEditor, UndoInTheEditorBeforeEnterKeepsTheRest) {
  // Two pitch changes, the second undone: Enter keeps the first only.
  ScratchFolder dir;
  const Bytes original = buildSndFile(demoSndSounds());
  dir.write("SOUNDS.CK1", original);
  const RunResult stepped = dir.run({"SOUNDS.CK1"}, "Enter\nPgUp\nRight\nPgUp\nCtrl+Z\nEnter\nQ\nEsc\n");
  ASSERT_EQ(stepped.exitStatus, 0) << stepped.stdErr;
  EXPECT_EQ(stepped.screens.at(5).row(29), "Undid: value of tone 2");
  const Bytes once = dir.read("SOUNDS.CK1");
  dir.write("SOUNDS.CK1", original);
  const RunResult direct = dir.run({"SOUNDS.CK1"}, "Enter\nPgUp\nEnter\nQ\nEsc\n");
  ASSERT_EQ(direct.exitStatus, 0) << direct.stdErr;
  EXPECT_TRUE(dir.read("SOUNDS.CK1") == once);
  EXPECT_TRUE(once != original);
  // Both undone: the sound is saved as it was, word for word.
  dir.write("SOUNDS.CK1", original);
  const RunResult back = dir.run({"SOUNDS.CK1"}, "Enter\nPgUp\nRight\nPgUp\nCtrl+Z\nCtrl+Z\nEnter\nQ\nEsc\n");
  ASSERT_EQ(back.exitStatus, 0) << back.stdErr;
  EXPECT_TRUE(dir.read("SOUNDS.CK1") == original);
}

TEST(PcSoundEditor, EnterWithoutChangeKeepsEveryWordOfTheFile) {
  // The demo's sounds glide: none of their words is a multiple of the step.
  ScratchFolder dir;
  const Bytes original = buildSndFile(demoSndSounds());
  dir.write("SOUNDS.CK1", original);
  const RunResult r = dir.run({"SOUNDS.CK1"}, "Enter\nEnter\nDown\nEnter\nRight\nRight\nEnter\nQ\nEsc\n");
  ASSERT_EQ(r.exitStatus, 0) << r.stdErr;
  EXPECT_EQ(dir.read("SOUNDS.CK1"), original);
}

// ---- the editor on a byte-form archive, with keys fed in-process ----

class FedKeys : public ConsoleBackend {
 public:
  explicit FedKeys(std::deque<std::string> keys) : keys_(std::move(keys)) {}
  // Esc once the keys run out, so a faulty editor cannot hang the test.
  std::string pollKey(Console&) override {
    if (keys_.empty()) return "\x1B";
    std::string k = keys_.front();
    keys_.pop_front();
    return k;
  }

 private:
  std::deque<std::string> keys_;
};

const std::string kDown = std::string("\0P", 2), kRight = std::string("\0M", 2), kIns = std::string("\0R", 2);

TEST(PcSoundEditor, ByteFormAdLibSoundEditedAsSamples) {
  const Bytes instrument = bytesOf({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 4});
  const struct {
    std::deque<std::string> keys;
    Bytes data;
  } cases[] = {
      {{kDown, kRight, kIns, "\r"}, samples({31, 40, 40, 50, 0})},
      {{kDown, "d", "\x1B"}, samples({30, 40, 50, 0})},
      {{kRight, kRight, kRight, "\r"}, samples({30, 40, 50, 50, 0})},
  };
  for (const auto& c : cases) {
    Workspace ws;
    ws.file.soundForm = SoundForm::Byte;
    ws.archive.entryCount = 4;
    ws.archive.pcCount = 2;
    ws.archive.firstSong = 4;
    ws.archive.entries[2].data = samples({30, 40, 50, 0});
    ws.archive.entries[2].instrument = instrument;
    ws.selection.selectedRow = 2;
    ws.console.backend = std::make_unique<FedKeys>(c.keys);
    editPcSound(ws);
    EXPECT_EQ(ws.archive.entries[2].data, c.data);
    EXPECT_EQ(ws.archive.entries[2].instrument, instrument);
  }
}

// ---- scripted runs of the program on word-form sound files ----

struct Stroke {
  int value, colour;
};

// The graph as one stroke per sample: eight circles of radius 1 side by side,
// the strokes 8 pixels apart from x = 9.
std::vector<Stroke> graphOf(const ScreenDump& s) {
  std::vector<Stroke> out;
  std::istringstream in(s.circles);
  std::string item;
  int n = 0, x0 = 0, y0 = 0, c0 = 0;
  while (in >> item) {
    int x, y, r, c;
    if (std::sscanf(item.c_str(), "%d,%d,%d,%d", &x, &y, &r, &c) != 4) {
      ADD_FAILURE() << "bad circle " << item;
      return out;
    }
    if (n % 8 == 0) {
      x0 = x;
      y0 = y;
      c0 = c;
      EXPECT_EQ(x, 9 + 8 * static_cast<int>(out.size())) << "stroke " << out.size();
      out.push_back({y == 337 ? 0 : y - 80, c});
    }
    EXPECT_EQ(r, 1);
    EXPECT_EQ(x, x0 + n % 8);
    EXPECT_EQ(y, y0);
    EXPECT_EQ(c, c0);
    ++n;
  }
  EXPECT_EQ(n % 8, 0) << "a stroke is not 8 circles";
  return out;
}

// Word-form data of byte-form samples, as the game files hold them.
Bytes wordSound(const Bytes& bytes) { return pcBytesToWords(bytes + Bytes(1, '\0')); }

SndSound sound(const Bytes& words, const Bytes& name) {
  SndSound s;
  s.words = words;
  s.priority = 10;
  s.name = name;
  return s;
}

// Key items and the screens to look at: mark() names the screen that waits
// for the item added next.
struct Script {
  std::string text;
  size_t items = 0;
  Script& add(const std::string& item, int times = 1) {
    for (int i = 0; i < times; ++i) {
      text += item + "\n";
      ++items;
    }
    return *this;
  }
  size_t mark() const { return items; }
};

RunResult runOn(const ScratchFolder& dir, const std::vector<SndSound>& sounds, const Script& keys) {
  dir.write("SOUNDS.CK1", buildSndFile(sounds));
  return dir.run({"SOUNDS.CK1"}, keys.text);
}

TEST(PcSoundEditor, TheLineBelowTheHelpNamesTheToneUnderTheCursor) {
  ScratchFolder dir;
  Script k;
  k.add("Down").add("Enter").add("Right").add("Up").add("End").add("Right").add("Esc").add("Esc");
  const RunResult r = runOn(dir, {sound(wordSound(samples({9})), "ONE"), sound(wordSound(samples({1, 0, 255})), "T")}, k);
  ASSERT_EQ(r.exitStatus, 0) << r.stdErr;
  ASSERT_GE(r.screens.size(), 8u);
  const char* const lines[] = {"Tone 1 of 3: value 1", "Tone 2 of 3: value 0 (silence)", "Tone 2 of 3: value 255",
                               "Tone 3 of 3: value 255", "Tone 4 of 4: value 255"};
  for (size_t i = 0; i < std::size(lines); ++i) EXPECT_EQ(r.screens[2 + i].row(27), lines[i]) << "screen " << 2 + i;
}

TEST(PcSoundEditor, FrameAndStrokes) {
  ScratchFolder dir;
  Script k;
  k.add("Down").add("Enter");
  const size_t open = k.mark();
  k.add("Esc").add("Esc");
  // The name ends at its zero byte; what the field holds after it is not shown.
  const RunResult r = runOn(dir,
                            {sound(wordSound(samples({9})), "ONE"),
                             sound(wordSound(samples({1, 0, 255, 100, 7})), Bytes("SHORT\0XYZ", 9))},
                            k);
  ASSERT_EQ(r.exitStatus, 0) << r.stdErr;
  ASSERT_GT(r.screens.size(), open);
  const ScreenDump& s = r.screens[open];
  const std::string top = "┌" + [] {
    std::string h;
    for (int i = 0; i < 78; ++i) h += "─";
    return h;
  }() + "┐";
  const std::string bottom = "└" + top.substr(3, top.size() - 6) + "┘";
  const std::string blankRow = "│" + std::string(78, ' ') + "│";
  std::vector<std::string> expected = {top, "│Editing sound 1" + std::string(63, ' ') + "│",
                                       "│SHORT" + std::string(73, ' ') + "│", bottom, top};
  for (int i = 0; i < 16; ++i) expected.push_back(blankRow);
  expected.insert(expected.end(),
                  {bottom, top, "│◄►, Home\\End and tab keys navigate sound ▲▼and PgUp\\PgDn to alter sound pitch;│",
                   "│ I\\Ins, D\\Del to insert\\delete, sound pitch; esc quits without saving; enter  │",
                   "│saves; space plays sound. Ctrl+Z undoes an edit, Ctrl+Y redoes it." + std::string(12, ' ') + "│",
                   bottom, "Tone 1 of 5: value 1", "", ""});
  for (size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(s.row(i), expected[i]) << "row " << i;
  // First sample under the cursor (light blue), silence black at the bottom,
  // the last sample red.
  const std::vector<Stroke> g = graphOf(s);
  ASSERT_EQ(g.size(), 5u);
  const int want[5][2] = {{1, 9}, {0, 0}, {255, 5}, {100, 5}, {7, 4}};
  for (size_t i = 0; i < 5; ++i) {
    EXPECT_EQ(g[i].value, want[i][0]) << "sample " << i + 1;
    EXPECT_EQ(g[i].colour, want[i][1]) << "sample " << i + 1;
  }
  EXPECT_NE(s.circles.find(" 17,337,1,0 "), std::string::npos) << "silence is drawn at y = 337";
}

TEST(PcSoundEditor, WindowOfAHundredSamples) {
  ScratchFolder dir;
  struct View {
    const char* where;
    size_t screen;
    int first, count, cursorColumn, cursorColour;
  };
  std::vector<View> views;
  Script k;
  k.add("Enter");
  views.push_back({"sample 1", k.mark(), 1, 78, 1, 9});
  k.add("Tab", 3).add("Right", 9);
  views.push_back({"sample 40", k.mark(), 2, 78, 39, 13});
  k.add("Tab", 2);
  views.push_back({"sample 60", k.mark(), 22, 78, 39, 13});
  k.add("End");
  views.push_back({"sample 100", k.mark(), 24, 77, 77, 12});
  k.add("Left");
  views.push_back({"sample 99", k.mark(), 24, 77, 76, 13});
  k.add("Home");
  views.push_back({"home", k.mark(), 1, 78, 1, 9});
  k.add("Esc").add("Esc");
  const RunResult r = runOn(dir, {sound(wordSound(counting(100)), "LONG")}, k);
  ASSERT_EQ(r.exitStatus, 0) << r.stdErr;
  for (const View& v : views) {
    ASSERT_GT(r.screens.size(), v.screen) << v.where;
    const std::vector<Stroke> g = graphOf(r.screens[v.screen]);
    ASSERT_EQ(static_cast<int>(g.size()), v.count) << v.where;
    for (int i = 0; i < v.count; ++i) {
      EXPECT_EQ(g[i].value, v.first + i) << v.where << ", column " << i + 1;
      if (i + 1 == v.cursorColumn)
        EXPECT_EQ(g[i].colour, v.cursorColour) << v.where;
      else
        EXPECT_LT(g[i].colour, 8) << v.where << ", column " << i + 1;
    }
    EXPECT_EQ(g.back().colour % 8, v.first + v.count - 1 == 100 ? 4 : 5) << v.where;
  }
}

TEST(PcSoundEditor, CursorPastTheEndOfShortSounds) {
  // Sound 0: 15 samples, Tab moves by 10 and then back to 10. Sound 1: 6
  // samples, Tab leaves the cursor past the end, where pitch keys and Ins
  // append and Del only brings the cursor back. Sound 2: Right past the end
  // repeats the last sample. Sound 3 is empty.
  ScratchFolder dir;
  struct View {
    const char* what;
    size_t screen;
    bool checkValues;
    std::vector<int> values;
    int cursorColumn;  // 0: nothing highlighted
  };
  std::vector<View> views;
  Script k;
  k.add("Enter").add("Right", 2).add("Tab");
  views.push_back({"tab to 13", k.mark(), false, {}, 13});
  k.add("Tab");
  views.push_back({"tab back to 10", k.mark(), false, {}, 10});
  k.add("Esc").add("Down").add("Enter").add("Tab");
  views.push_back({"tab past the end", k.mark(), true, {1, 2, 3, 4, 5, 6}, 0});
  k.add("PgDn");
  views.push_back({"pitch key appends", k.mark(), true, {1, 2, 3, 4, 5, 6, 10}, 0});
  k.add("Ins");
  views.push_back({"insert appends two", k.mark(), true, {1, 2, 3, 4, 5, 6, 10, 0, 0}, 0});
  k.add("Del");
  views.push_back({"delete brings the cursor back", k.mark(), true, {1, 2, 3, 4, 5, 6, 10, 0, 0}, 9});
  k.add("Esc").add("Down").add("Enter").add("End").add("Right");
  views.push_back({"right past the end", k.mark(), true, {50, 60, 70, 70}, 4});
  k.add("Right");
  views.push_back({"right again", k.mark(), true, {50, 60, 70, 70, 70}, 5});
  k.add("Esc").add("Down").add("Enter").add("Del").add("End").add("Tab").add("Left");
  views.push_back({"empty sound", k.mark(), true, {}, 0});
  k.add("Home").add("PgDn");
  views.push_back({"empty sound gets a sample", k.mark(), true, {10}, 1});
  k.add("Esc").add("Esc");
  const RunResult r = runOn(dir,
                            {sound(wordSound(counting(15)), "A"), sound(wordSound(counting(6)), "B"),
                             sound(wordSound(samples({50, 60, 70})), "C"), sound(Bytes(), "D")},
                            k);
  ASSERT_EQ(r.exitStatus, 0) << r.stdErr;
  for (const View& v : views) {
    ASSERT_GT(r.screens.size(), v.screen) << v.what;
    const std::vector<Stroke> g = graphOf(r.screens[v.screen]);
    if (v.checkValues) {
      ASSERT_EQ(g.size(), v.values.size()) << v.what;
      for (size_t i = 0; i < g.size(); ++i) EXPECT_EQ(g[i].value, v.values[i]) << v.what << ", sample " << i + 1;
    }
    for (size_t i = 0; i < g.size(); ++i)
      EXPECT_EQ(g[i].colour >= 8, static_cast<int>(i) + 1 == v.cursorColumn) << v.what << ", sample " << i + 1;
  }
}

TEST(PcSoundEditor, PitchKeysStopOrWrap) {
  ScratchFolder dir;
  Script k;
  k.add("Enter").add("PgUp");
  const size_t silent = k.mark();
  k.add("PgUp").add("Up");
  const size_t wrapped = k.mark();
  k.add("Down");
  const size_t back = k.mark();
  k.add("Esc").add("Esc");
  const RunResult r = runOn(dir, {sound(wordSound(samples({5, 20})), "PITCH")}, k);
  ASSERT_EQ(r.exitStatus, 0) << r.stdErr;
  ASSERT_GT(r.screens.size(), back);
  // Silence under the cursor is dark grey at y = 337.
  EXPECT_EQ(r.screens[silent].circles.substr(0, 11), " 9,337,1,8 ");
  EXPECT_EQ(r.screens[wrapped].circles.substr(0, 11), " 9,335,1,9 ");
  EXPECT_EQ(r.screens[back].circles.substr(0, 11), " 9,337,1,8 ");
}

TEST(PcSoundEditor, EscAfterPlayingRestoresTheWords) {
  // 1000 and 2000 do not survive a conversion to bytes and back, so only the
  // data kept from the opening can restore them.
  ScratchFolder dir;
  const Bytes words = bytesOf({0xE8, 0x03, 0xD0, 0x07, 0xFF, 0xFF});
  const Bytes original = buildSndFile({sound(words, "KEEP"), sound(wordSound(samples({3})), "OTHER")});
  Script k;
  k.add("Enter").add("Down").add("Ins").add("Space");
  const size_t played = k.mark();
  k.add("PgDn").add("Space").add("Esc").add("Enter");
  const size_t reopened = k.mark();
  k.add("Esc").add("Q").add("Esc");
  dir.write("SOUNDS.CK1", original);
  const RunResult r = dir.run({"SOUNDS.CK1"}, k.text);
  ASSERT_EQ(r.exitStatus, 0) << r.stdErr;
  ASSERT_GT(r.screens.size(), reopened);
  const std::vector<Stroke> afterPlay = graphOf(r.screens[played]);
  ASSERT_EQ(afterPlay.size(), 3u);
  EXPECT_EQ(afterPlay[0].value, 14);
  EXPECT_EQ(afterPlay[1].value, 14);
  EXPECT_EQ(afterPlay[2].value, 27);
  const std::vector<Stroke> again = graphOf(r.screens[reopened]);
  ASSERT_EQ(again.size(), 2u);
  EXPECT_EQ(again[0].value, 13);
  EXPECT_EQ(again[1].value, 27);
  EXPECT_EQ(dir.read("SOUNDS.CK1"), original);
}

TEST(PcSoundEditor, WordFormStoredOnceAfterSpaceAndEnter) {
  ScratchFolder dir;
  Script k;
  k.add("Enter").add("Down").add("Space");
  const size_t played = k.mark();
  k.add("Enter").add("Enter");
  const size_t reopened = k.mark();
  k.add("Esc").add("Q").add("Esc");
  const RunResult r = runOn(dir, {sound(bytesOf({0xE8, 0x03, 0xD0, 0x07, 0xFF, 0xFF}), "ONCE")}, k);
  ASSERT_EQ(r.exitStatus, 0) << r.stdErr;
  ASSERT_GT(r.screens.size(), reopened);
  for (size_t screen : {played, reopened}) {
    const std::vector<Stroke> g = graphOf(r.screens[screen]);
    ASSERT_EQ(g.size(), 2u);
    EXPECT_EQ(g[0].value, 14);
    EXPECT_EQ(g[1].value, 27);
  }
  // The changed tone is 14 times 74.63, rounded: 1045; the other keeps its
  // word 2000; then the end word.
  const Bytes saved = dir.read("SOUNDS.CK1");
  EXPECT_EQ(sliceBytes(saved, 32, 6), bytesOf({0x15, 0x04, 0xD0, 0x07, 0xFF, 0xFF}));
  EXPECT_EQ(saved.size(), 32u + 6u);
}

}  // namespace
