#include <gtest/gtest.h>

#include "app/workspace.h"
#include "archive/audio_formats.h"
#include "fixtures_audiot.h"
#include "fixtures_games.h"
#include "screens/sound_list_screen.h"
#include "support/program_run.h"

namespace {

// A byte-form archive: 63 PC sounds, 63 AdLib sounds, reserved 126..155, songs 156..
void fillAudioArchive(Workspace& ws) {
  SoundArchive& a = ws.archive;
  ws.file.soundForm = SoundForm::Byte;
  a.entryCount = 170;
  a.pcCount = 63;
  a.firstSong = 156;
  a.songCount = 14;
  for (int i = 0; i < a.entryCount; ++i) {
    a.entries[i].data = "x";
    a.entries[i].priority = i % 200;
    a.entries[i].name = "S" + std::to_string(i) + std::string(1, '\0');
  }
  for (int i = 63; i < 126; ++i) a.entries[i].instrument = bytesOf({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 4});
}

std::string rowOf(const Workspace& ws, int r) { return screenRows(ws.console)[r]; }

TEST(SoundList, PNumbersByKind) {
  Workspace ws;
  fillAudioArchive(ws);
  const struct {
    int row;
    std::string prefix;
  } cases[] = {
      {62, "│  62│ $3E│  62│ S62"}, {63, "│  63│ $0 │  63│ S63"},  {64, "│  64│ $1 │  64│ S64"},
      {126, "│ 126│ ---│ 126│ S126"}, {156, "│ 156│ $0 │ 156│ S156"}, {169, "│ 169│ $D │ 169│ S169"},
  };
  for (const auto& c : cases) {
    ws.selection.selectedRow = static_cast<int16_t>(c.row);
    drawSoundList(ws);
    const int windowRow = c.row == 169 ? 16 : 12;  // the last entry sits on the bottom row
    EXPECT_EQ(rowOf(ws, windowRow).rfind(c.prefix, 0), 0u) << rowOf(ws, windowRow);
  }
  EXPECT_EQ(rowOf(ws, 2), "│ PC Sounds: 63    Adlib Sounds: 63   IMF songs: 14    Total sounds: 170       │");
}

TEST(SoundList, WholeScreenOfAnAdLibSound) {
  Workspace ws;
  fillAudioArchive(ws);
  ws.file.folder = "C:\\KEEN\\";
  ws.file.target = "AUDIO.CK4";
  ws.selection.selectedRow = 70;
  ws.selection.selectedColumn = 6;
  drawSoundList(ws);
  const std::vector<std::string> expected = {
      "┌──────────────────────────────────────────────────────────────────────────────┐",
      "│ Working with: C:\\KEEN\\AUDIO.CK4                                              │",
      "│ PC Sounds: 63    Adlib Sounds: 63   IMF songs: 14    Total sounds: 170       │",
      "└──────────────────────────────────────────────────────────────────────────────┘",
      "┌────┬────┬────┬──────────────┐                    ┌────────────┬──────┬───────┐",
      "│ #  │ P# │Pty │ Name         │                    │Adlib value │ Ch 1 │ Ch 2  │",
      "├────┼────┼────┼──────────────┤                    ├────────────┼──────┼───────┤",
      "│  65│ $2 │  65│ S65          │                    │Attributes: │   1  │   2   │",
      "│  66│ $3 │  66│ S66          │                    │Scale:      │   3  │   4   │",
      "│  67│ $4 │  67│ S67          │                    │Decay rate: │   5  │   6   │",
      "│  68│ $5 │  68│ S68          │                    │Sustain:    │   7  │   8   │",
      "│  69│ $6 │  69│ S69          │                    │Waveform:   │   9  │  10   │",
      "│  70│ $7 │  70│ S70          │                    │Padding:    │  11  │  12   │",
      "│  71│ $8 │  71│ S71          │                    │Padding:    │  13  │  14   │",
      "│  72│ $9 │  72│ S72          │                    │Padding:    │  15  │  16   │",
      "│  73│ $A │  73│ S73          │                    ├────────────┼──────┴───────┤",
      "│  74│ $B │  74│ S74          │                    │Octave:     │   4          │",
      "└────┴────┴────┴──────────────┘                    └────────────┴──────────────┘",
      "┌──────────────────────────────────────────────────────────────────────────────┐",
      "│Arrows and PgUp\\PgDn navigate, space plays current sound, enter selects field │",
      "│to edit. Ctrl+Z undoes, Ctrl+Y redoes, S saves, Q quicksaves and Esc exits.   │",
      "└──────────────────────────────────────────────────────────────────────────────┘",
  };
  for (size_t r = 0; r < expected.size(); ++r) EXPECT_EQ(rowOf(ws, static_cast<int>(r)), expected[r]) << "row " << r;
  EXPECT_EQ(ws.console.cursorRow, 22);
  EXPECT_EQ(ws.console.cursorColumn, 0);
  // Column 6 is the Ch 2 value of the second panel row.
  ASSERT_EQ(ws.console.circles.size(), 4u);
  EXPECT_EQ(ws.console.circles[0].x, 578);
  EXPECT_EQ(ws.console.circles[0].y, 134);
  EXPECT_EQ(ws.console.circles[3].x, 579);
  EXPECT_EQ(ws.console.circles[3].y, 135);
  EXPECT_EQ(ws.console.circles[3].colour, 10);
}

TEST(SoundList, MarkerPositions) {
  const struct {
    int row, column, x, y;
  } cases[] = {
      {0, 0, 10, 118},   {4, 1, 90, 182},    {5, 2, 130, 198},   {169, 0, 10, 262},
      {70, 3, 522, 118}, {70, 18, 578, 230}, {70, 17, 522, 230}, {70, 19, 522, 262},
  };
  for (const auto& c : cases) {
    Workspace ws;
    usePixelLayer(ws.console);
    fillAudioArchive(ws);
    ws.selection.selectedRow = static_cast<int16_t>(c.row);
    ws.selection.selectedColumn = static_cast<int16_t>(c.column);
    drawSoundList(ws);
    ASSERT_EQ(ws.console.circles.size(), 4u);
    EXPECT_EQ(ws.console.circles[0].x, c.x) << c.row << "/" << c.column;
    EXPECT_EQ(ws.console.circles[0].y, c.y) << c.row << "/" << c.column;
  }
}

TEST(SoundList, SelectedFieldInInverseColours) {
  const struct {
    int row, column;
    int textRow, firstCell, cells;
  } cases[] = {
      {0, 0, 7, 1, 4},      // the row index stands for the data
      {70, 1, 12, 11, 4},   // priority
      {169, 2, 16, 16, 14},  // name, on the bottom row of the window
      {70, 3, 7, 65, 6},    // Ch 1 of the first panel row
      {70, 18, 14, 72, 7},  // Ch 2 of the last
      {70, 19, 16, 65, 14},  // the octave
  };
  for (const auto& c : cases) {
    Workspace ws;
    usePixelLayer(ws.console);
    fillAudioArchive(ws);
    ws.selection.selectedRow = static_cast<int16_t>(c.row);
    ws.selection.selectedColumn = static_cast<int16_t>(c.column);
    drawSoundList(ws);
    const std::string what = std::to_string(c.row) + "/" + std::to_string(c.column);
    for (int r = 0; r < kTextRows; ++r)
      for (int col = 0; col < kTextColumns; ++col) {
        const bool selected = r == c.textRow && col >= c.firstCell && col < c.firstCell + c.cells;
        // While the panel is edited, the entry's row (index to name) stays marked, white on blue.
        const bool entryRow = c.column >= 3 && r == 12 && col >= 1 && col < 30;
        ASSERT_EQ(ws.console.cellColours[r][col], selected ? kInverseColours : entryRow ? 0x1F : 7)
            << what << " at " << r << "," << col;
      }
    // The pixels: the field's first cell (a blank) is light grey, the frame
    // cell before it keeps its black background.
    const uint8_t* line = &ws.console.pixels[(c.textRow * 16 + 2) * kPixelWidth];
    EXPECT_EQ(line[c.firstCell * 8 + 6], 7) << what;
    EXPECT_EQ(line[(c.firstCell - 1) * 8], 0) << what;
  }
  // The text is as it was; the green marker is still drawn.
  Workspace plain;
  fillAudioArchive(plain);
  plain.selection.selectedRow = 70;
  drawSoundList(plain);
  EXPECT_EQ(rowOf(plain, 12).rfind("│  70│ $7 │  70│ S70", 0), 0u);
  EXPECT_EQ(plain.console.circles.size(), 4u);
}

TEST(SoundList, WordFormOverflowAndShortArchives) {
  Workspace ws;
  SoundArchive& a = ws.archive;
  a.entryCount = 302;
  a.pcCount = 302;
  a.firstSong = 4000;
  a.entries[300].priority = 1000;
  a.entries[300].name = "ABCDEFGHIJKLMNOP";  // no zero byte: shows blank
  a.entries[301].name = Bytes("ABCDEFGHIJKLMNOP\0", 17);
  ws.selection.selectedRow = 300;
  drawSoundList(ws);
  EXPECT_EQ(rowOf(ws, 2), "│ PC Sounds: 302    Adlib Sounds: --   IMF songs: --    Total sounds: 302      │");
  // A priority of four digits pushes the rest of its row to the right.
  EXPECT_TRUE(startsWith(rowOf(ws, 15), "│ 300│ $12│ %1000│              │")) << rowOf(ws, 15);
  // The two characters pushed off the end of the row open the next one.
  EXPECT_TRUE(startsWith(rowOf(ws, 16), "─┤│ 301│ $12│   0│ ABCDEFGHIJKLM│")) << rowOf(ws, 16);
  // A PC sound has no instrument: every panel cell shows ---.
  EXPECT_NE(rowOf(ws, 7).find("│Attributes: │ ---  │ ---   │"), std::string::npos);

  // Three entries: the rows of the window past the end stay empty.
  Workspace small;
  small.archive.entryCount = 3;
  small.archive.pcCount = 3;
  small.archive.firstSong = 4000;
  small.selection.selectedRow = 2;
  drawSoundList(small);
  EXPECT_TRUE(startsWith(rowOf(small, 9), "│   2│ $2 │   0│              │"));
  EXPECT_TRUE(startsWith(rowOf(small, 10), "│    │    │    │              │"));
}

TEST(SoundList, TheGamesNamesShowInTheirOwnColour) {
  Workspace ws;
  const AudiotFiles f = buildPlainAudio(keen4ShapedChunks());
  parseAudioArchive(f.data, f.header, ArchiveType::AudioPlain, {}, ws.archive);
  ws.file.soundForm = SoundForm::Byte;
  ws.gameNames = findGameSoundNames(4, ".CK4", ws.archive);
  ASSERT_NE(ws.gameNames, nullptr);
  ws.archive.entries[3].name = Bytes("MINE\0", 5);   // a name of its own
  // The loader's placeholder is no name of its own: the game's shows instead,
  // where the game's source has one.
  ws.archive.entries[6].name = Bytes("<EMPTY>\0", 8);
  ws.archive.entries[8].name = Bytes("<EMPTY>\0", 8);
  drawSoundList(ws);
  // Entries 0 to 9 on rows 7 to 16; the name column starts at column 17.
  const struct {
    int entry;
    std::string text;
    uint8_t colour;
  } cases[] = {
      {2, "JUMP         ", 3},
      {3, "MINE         ", 7},
      {6, "<EMPTY>      ", 7},  // Keen 4's source leaves sound 6 unnamed
      {7, "POGOBOUNCE   ", 3},
      {8, "GETPOINTS    ", 3},
  };
  for (const auto& c : cases) {
    const int row = 7 + c.entry;
    std::string text;
    for (int col = 17; col < 30; ++col) {
      text += static_cast<char>(ws.console.cells[row][col]);
      if (c.text[col - 17] != ' ') {
        EXPECT_EQ(ws.console.cellColours[row][col], c.colour) << c.entry << " at " << col;
      }
    }
    EXPECT_EQ(text, c.text) << c.entry;
    EXPECT_EQ(ws.console.cellColours[row][16], 7) << c.entry;  // the frame keeps its colour
  }
  EXPECT_EQ(ws.console.textColour, 7);
}

}  // namespace
