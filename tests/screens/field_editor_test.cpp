#include <gtest/gtest.h>

#include <deque>

#include "app/workspace.h"
#include "fixtures.h"
#include "fixtures_audiot.h"
#include "screens/field_editor.h"
#include "screens/sound_list_screen.h"
#include "support/program_run.h"

namespace {

// ---- scripted runs on a word-form sound file ----

RunResult runOn(const ScratchFolder& dir, const std::string& keys) {
  std::vector<SndSound> sounds;
  for (int i = 0; i < 3; ++i) {
    SndSound s;
    s.words = bytesOf({0xE8, 0x03, 0xFF, 0xFF});
    s.priority = 7;
    s.name = "SOUND" + std::to_string(i);
    sounds.push_back(s);
  }
  dir.write("SOUNDS.CK1", buildSndFile(sounds));
  return dir.run({"SOUNDS.CK1"}, keys);
}

// The table cells of entry i while entries 0 to 9 are shown.
std::string listCells(const ScreenDump& s, int i) {
  const std::string row = s.row(7 + static_cast<size_t>(i));
  const size_t end = row.find("│ ", row.find("│ ", row.find("│ ", row.find("│ ") + 1) + 1) + 1);
  return end == std::string::npos ? row : row.substr(0, row.find("│", end + 1) + std::string("│").size());
}

TEST(FieldEditing, PriorityIsAWholeNumberFrom0To255OrRefused) {
  // A refused answer keeps the priority and says why under the list; the
  // cases run in order, so each shows the last priority taken.
  const struct {
    const char* typed;
    const char* shown;
    const char* notice;
  } cases[] = {{"300", "  7", "300 is not a number from 0 to 255"},
               {"255", "255", ""},
               {"3x0", "255", "3x0 is not a number from 0 to 255"},
               {"0", "  0", ""},
               {"-1", "  0", "-1 is not a number from 0 to 255"},
               {" 44 ", " 44", ""},
               {"2.5", " 44", "2.5 is not a number from 0 to 255"},
               {"abc", " 44", "abc is not a number from 0 to 255"},
               {"99999999999", " 44", "99999999999 is not a number from 0 to 255"}};
  std::string keys = "Right\n";
  for (const auto& c : cases) keys += std::string("Enter\n> ") + c.typed + "\n";
  keys += "Esc\n> y\n";
  ScratchFolder dir;
  const RunResult r = runOn(dir, keys);
  ASSERT_EQ(r.exitStatus, 0) << r.stdErr;
  // Screens: the list, the list after Right, then a prompt and a list per
  // case, and the question before leaving.
  ASSERT_EQ(r.screens.size(), 3 + 2 * std::size(cases));
  for (size_t i = 0; i < std::size(cases); ++i) {
    const ScreenDump& prompt = r.screens[2 + 2 * i];
    EXPECT_EQ(prompt.waitFor.rfind("line", 0), 0u);
    EXPECT_EQ(prompt.row(22), "New sound priority:");
    const ScreenDump& list = r.screens[3 + 2 * i];
    EXPECT_EQ(listCells(list, 0), std::string("│   0│ $0 │ ") + cases[i].shown + "│ SOUND0       │")
        << cases[i].typed;
    EXPECT_EQ(list.row(29), cases[i].notice) << cases[i].typed;
  }
}

TEST(FieldEditing, NamesTypedAfterN) {
  // N asks for the name from whichever column the marker is on. An empty
  // answer or Esc keeps the name; "" typed empties it.
  ScratchFolder dir;
  const RunResult r = runOn(dir,
                            "N\n> ABCDEFGHIJKLMNOP\n"
                            "Down\nRight\nN\n> \"\"\n"
                            "Down\nN\n>  Intro, part 2\n"
                            "N\n>\nN\n>    \nN\nEsc\n"
                            "Q\nEsc\n");
  ASSERT_EQ(r.exitStatus, 0) << r.stdErr;
  ASSERT_GE(r.screens.size(), 2u);
  EXPECT_EQ(r.screens[1].row(22), "New sound name:");
  const ScreenDump& last = r.last();
  EXPECT_EQ(listCells(last, 0), "│   0│ $0 │   7│ ABCDEFGHIJK  │");
  EXPECT_EQ(listCells(last, 1), "│   1│ $1 │   7│              │");
  EXPECT_EQ(listCells(last, 2), "│   2│ $2 │   7│ Intro        │");
  // The name fields as saved: 11 characters and zeros.
  const Bytes saved = dir.read("SOUNDS.CK1");
  EXPECT_EQ(sliceBytes(saved, 16 + 4, 12), Bytes("ABCDEFGHIJK\0", 12));
  EXPECT_EQ(sliceBytes(saved, 32 + 4, 12), Bytes(12, '\0'));
  EXPECT_EQ(sliceBytes(saved, 48 + 4, 12), Bytes("Intro\0\0\0\0\0\0\0", 12));
}

TEST(FieldEditing, PGivesAPcSpeakerSoundAnInstrument) {
  ScratchFolder dir;
  const RunResult r = runOn(dir, "P\n> 44\nDown\nUp\nEsc\n> y\n");
  ASSERT_EQ(r.exitStatus, 0) << r.stdErr;
  ASSERT_EQ(r.screens.size(), 6u);
  EXPECT_EQ(r.screens[1].row(22), "New adlib value:");
  EXPECT_NE(r.screens[0].row(7).find("│Attributes: │ ---  │ ---   │"), std::string::npos);
  // The first instrument value is the typed one reduced; the other sixteen
  // are the zeros the panel held. The marker is back on the data column.
  for (size_t screen : {2u, 4u}) {
    const ScreenDump& s = r.screens[screen];
    EXPECT_NE(s.row(7).find("│Attributes: │  44  │   0   │"), std::string::npos) << s.row(7);
    EXPECT_NE(s.row(8).find("│Scale:      │   0  │   0   │"), std::string::npos) << s.row(8);
    EXPECT_NE(s.row(16).find("│Octave:     │   0          │"), std::string::npos) << s.row(16);
    EXPECT_EQ(s.circles.substr(0, 12), " 10,118,1,10");
  }
  // Only the entry edited has one.
  EXPECT_NE(r.screens[3].row(7).find("│Attributes: │ ---  │ ---   │"), std::string::npos);
}

TEST(FieldEditing, OctaveOfAnAdLibSoundChangesInOneByte) {
  // Entry 6 of the Keen 4 style demo is its first AdLib sound; A and eight
  // Downs put the marker on the octave.
  ScratchFolder dir;
  const AudiotFiles f = buildKeen4Demo();
  dir.write("AUDIOT.CK4", f.data);
  dir.write("AUDIOHED.CK4", f.header);
  dir.write("AUDIODCT.CK4", f.dictionary);
  std::string keys;
  for (int i = 0; i < 6; ++i) keys += "Down\n";
  keys += "A\n";
  for (int i = 0; i < 8; ++i) keys += "Down\n";
  keys += "Enter\n> 44\nQ\nEsc\n";
  const RunResult r = dir.run({"AUDIOT.CK4"}, keys);
  ASSERT_EQ(r.exitStatus, 0) << r.stdErr;
  const size_t prompt = 16;
  ASSERT_GT(r.screens.size(), prompt + 1);
  EXPECT_EQ(r.screens[prompt].row(22), "New adlib value:");
  EXPECT_EQ(r.screens[prompt].circles.substr(0, 13), " 522,262,1,10");
  EXPECT_NE(r.screens[prompt + 1].row(16).find("│Octave:     │  44          │"), std::string::npos)
      << r.screens[prompt + 1].row(16);

  Bytes instrument = sliceBytes(keen4DemoChunks()[6], 6, 17);
  ASSERT_EQ(instrument.size(), 17u);
  instrument[16] = 44;
  const Bytes data = dir.read("AUDIOT.CK4"), header = dir.read("AUDIOHED.CK4");
  // Saved chunks, coded with the dictionary they were read with, follow their
  // 4-byte lengths; the record starts with the 32-bit note count and the
  // priority word.
  const uint32_t start = readU32(header, 4 * 6), end = readU32(header, 4 * 7);
  const Bytes chunk =
      decodeChunk(loadHuffmanTables(f.dictionary), data.substr(start + 4, end - start - 4), readS32(data, start));
  EXPECT_EQ(sliceBytes(chunk, 6, 17), instrument);
}

// ---- byte-form archives, with typed lines fed in-process ----

class FedLines : public ConsoleBackend {
 public:
  explicit FedLines(std::deque<std::string> lines) : lines_(std::move(lines)) {}
  std::string pollKey(Console&) override { return "\x1B"; }
  std::optional<std::string> readLine(Console& console, size_t) override {
    std::string line;
    if (!lines_.empty()) {
      line = lines_.front();
      lines_.pop_front();
    }
    printText(console, line + "\n");
    return line;
  }

 private:
  std::deque<std::string> lines_;
};

TEST(FieldEditing, StoredBytesOfAnAdLibSound) {
  const Bytes instrument = bytesOf({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 4});
  auto with = [&](int k, int v) {
    Bytes b = instrument;
    b[static_cast<size_t>(k - 1)] = static_cast<char>(v);
    return b;
  };
  const struct {
    int column;
    const char* key;
    const char* typed;
    int columnAfter;
    Bytes name, instrument;
    int priority;
  } cases[] = {
      {19, "\r", "44", 19, Bytes("AD\0", 3), with(17, 44), 9},
      {3, "\r", "255", 3, Bytes("AD\0", 3), with(1, 255), 9},
      {12, "\r", "-257", 12, Bytes("AD\0", 3), instrument, 9},  // refused: the value stays
      {12, "\r", "256", 12, Bytes("AD\0", 3), instrument, 9},
      {8, "p", "7", 3, Bytes("AD\0", 3), with(1, 7), 9},
      {8, "n", "ABCDEFGHIJKLMNOP", 2, Bytes("ABCDEFGHIJK\0", 12), instrument, 9},
      {2, "\r", "", 2, Bytes("AD\0", 3), instrument, 9},  // no answer keeps the name
      {2, "\r", "\"\"", 2, Bytes(), instrument, 9},
      {2, "\r", "Short", 2, Bytes("Short\0", 6), instrument, 9},
      {1, "\r", "  ", 1, Bytes("AD\0", 3), instrument, 9},
      {12, "\r", "", 12, Bytes("AD\0", 3), instrument, 9},
      {1, "\r", "-511", 1, Bytes("AD\0", 3), instrument, 9},
      {1, "\r", "200", 1, Bytes("AD\0", 3), instrument, 200},
      {20, "\r", "5", 20, Bytes("AD\0", 3), instrument, 9},
  };
  for (const auto& c : cases) {
    Workspace ws;
    ws.file.soundForm = SoundForm::Byte;
    SoundArchive& a = ws.archive;
    a.entryCount = 4;
    a.pcCount = 2;
    a.firstSong = 4;
    a.entries[3].data = bytesOf({40, 0});
    a.entries[3].name = Bytes("AD\0", 3);
    a.entries[3].priority = 9;
    a.entries[3].instrument = instrument;
    ws.selection.selectedRow = 3;
    ws.selection.selectedColumn = static_cast<int16_t>(c.column);
    drawSoundList(ws);
    ws.console.backend = std::make_unique<FedLines>(std::deque<std::string>{c.typed});
    ws.lastKey = c.key;
    editField(ws);
    const SoundEntry& e = a.entries[3];
    const std::string what = std::string("column ") + std::to_string(c.column) + " typed " + c.typed;
    EXPECT_EQ(ws.selection.selectedColumn, c.columnAfter) << what;
    EXPECT_EQ(e.name, c.name) << what;
    EXPECT_EQ(e.instrument, c.instrument) << what;
    EXPECT_EQ(e.priority, c.priority) << what;
    EXPECT_EQ(e.data, bytesOf({40, 0})) << what;
  }
}

TEST(FieldEditing, POnAPcSoundAfterAnAdLibSoundTakesItsValues) {
  Workspace ws;
  ws.file.soundForm = SoundForm::Byte;
  SoundArchive& a = ws.archive;
  a.entryCount = 4;
  a.pcCount = 2;
  a.firstSong = 4;
  a.entries[3].instrument = bytesOf({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 4});
  ws.selection.selectedRow = 3;
  drawSoundList(ws);
  // The PC sound's panel shows no values although the AdLib ones are still held.
  ws.selection.selectedRow = 1;
  drawSoundList(ws);
  const std::vector<std::string> rows = screenRows(ws.console);
  EXPECT_NE(rows[7].find("│Attributes: │ ---  │ ---   │"), std::string::npos) << rows[7];
  EXPECT_NE(rows[14].find("│Padding:    │ ---  │ ---   │"), std::string::npos) << rows[14];
  EXPECT_NE(rows[16].find("│Octave:     │ ---          │"), std::string::npos) << rows[16];
  ws.console.backend = std::make_unique<FedLines>(std::deque<std::string>{"77"});
  ws.lastKey = "P";
  editField(ws);
  EXPECT_EQ(a.entries[1].instrument, bytesOf({77, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 4}));
  EXPECT_EQ(a.entries[3].instrument, bytesOf({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 4}));
}

}  // namespace
