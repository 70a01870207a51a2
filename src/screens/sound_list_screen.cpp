// The sound list: a framed header with the counts, a ten-row window of the
// entry table with the AdLib instrument panel beside it, two lines of key
// help and a green marker on the selected field.
#include "screens/sound_list_screen.h"

#include <algorithm>
#include <cstdio>

#include "app/workspace.h"
#include "console/dialogs.h"
#include "music/wolf_song_chunk.h"

namespace {

// A number in a field of three, right-aligned; one that does not fit is
// printed whole behind a "%".
std::string field3(long long v) {
  std::string s = std::to_string(v);
  if (s.size() > 3) return "%" + s;
  return std::string(3 - s.size(), ' ') + s;
}

std::string padCut(const std::string& s, size_t width) {
  std::string t = s.substr(0, std::min(s.size(), width));
  return t + std::string(width - t.size(), ' ');
}

std::string hexText(long long v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%llX", v);
  return buf;
}

// Names the file does not hold (the game's own, game_sound_names.h) are cyan.
constexpr uint8_t kGameNameColour = 3;

const char* const kPanelLabels[10] = {"Attributes: ", "Scale:      ", "Decay rate: ", "Sustain:    ",
                                      "Waveform:   ", "Padding:    ", "Padding:    ", "Padding:    ",
                                      "",             "Octave:     "};

std::string panelPiece(const Workspace& ws, int j, bool hasInstrument) {
  auto value = [&](int k) { return hasInstrument ? field3(ws.instrumentValues[k]) : std::string("---"); };
  if (j == 8) return "\xC3" + std::string(12, '\xC4') + "\xC5" + std::string(6, '\xC4') + "\xC1" + std::string(7, '\xC4') + "\xB4";
  if (j == 9) return "\xB3" + std::string(kPanelLabels[9]) + "\xB3 " + value(17) + std::string(10, ' ') + "\xB3";
  return "\xB3" + std::string(kPanelLabels[j]) + "\xB3 " + value(2 * j + 1) + "  \xB3 " + value(2 * j + 2) + "   \xB3";
}

// The cells of the selected field, drawn in inverse colours: the row index
// for the data column, the priority, the name, or a value of the panel.
struct FieldCells {
  int row, column, count;
};
FieldCells fieldCells(int field, int windowOffset) {
  const int tableRow = 12 + windowOffset;
  if (field == 0) return {tableRow, 1, 4};
  if (field == 1) return {tableRow, 11, 4};
  if (field == 2) return {tableRow, 16, 14};
  if (field == 19) return {16, 65, 14};
  const int panelRow = 7 + (field - 3) / 2;
  return field % 2 == 1 ? FieldCells{panelRow, 65, 6} : FieldCells{panelRow, 72, 7};
}

// The row of the entry whose instrument the panel shows while the panel is
// edited: its cells from the index to the name, white on blue.
constexpr int kPanelRowCells = 29;
constexpr uint8_t kPanelRowColours = 0x1F;

// Rows at the foot of the screen for the last command's message.
constexpr int kFootRows = 3;

}  // namespace

void drawSoundList(Workspace& ws) {
  Console& con = ws.console;
  const SoundArchive& a = ws.archive;
  clearScreen(con);
  const int sel = std::clamp<int>(ws.selection.selectedRow, 0, kMaxEntries);
  const Bytes& instrument = a.entries[sel].instrument;
  if (!instrument.empty())
    for (int k = 1; k <= 17; ++k) ws.instrumentValues[k] = byteAt(instrument, k - 1);
  const int32_t anchor =
      ws.selection.selectedRow < 5 ? 5 : std::min<int32_t>(ws.selection.selectedRow, a.entryCount - 5);

  boxLine(con, "", 80, BoxMode::Top);
  boxLine(con, " Working with: " + shownPath(ws.file), 80, BoxMode::Top);
  if (ws.file.soundForm == SoundForm::Byte)
    boxLine(con,
            " PC Sounds:" + numberText(a.pcCount) + "    Adlib Sounds:" + numberText(a.pcCount) +
                "   IMF songs:" + numberText(a.songCount) + "    Total sounds:" + numberText(a.entryCount),
            80, BoxMode::Top);
  else
    boxLine(con,
            " PC Sounds:" + numberText(a.pcCount) + "    Adlib Sounds: --   IMF songs: --    Total sounds:" +
                numberText(a.entryCount),
            80, BoxMode::Top);
  boxLine(con, "", 80, BoxMode::Bottom);

  const std::string h4 = std::string(4, '\xC4'), h14 = std::string(14, '\xC4'), gap(20, ' ');
  printText(con, "\xDA" + h4 + "\xC2" + h4 + "\xC2" + h4 + "\xC2" + h14 + "\xBF" + gap + "\xDA" +
                     std::string(12, '\xC4') + "\xC2" + std::string(6, '\xC4') + "\xC2" + std::string(7, '\xC4') +
                     "\xBF");
  printText(con, "\xB3 #  \xB3 P# \xB3Pty \xB3 Name         \xB3" + gap + "\xB3" + "Adlib value \xB3 Ch 1 \xB3 Ch 2  \xB3");
  printText(con, "\xC3" + h4 + "\xC5" + h4 + "\xC5" + h4 + "\xC5" + h14 + "\xB4" + gap + "\xC3" +
                     std::string(12, '\xC4') + "\xC5" + std::string(6, '\xC4') + "\xC5" + std::string(7, '\xC4') +
                     "\xB4");

  for (int j = 0; j < 10; ++j) {
    const int64_t i = static_cast<int64_t>(anchor) - 5 + j;
    if (i >= 0 && i < a.entryCount && i <= kMaxEntries) {
      const SoundEntry& e = a.entries[static_cast<size_t>(i)];
      std::string pnum;
      if (i < 2 * static_cast<int64_t>(a.pcCount))
        pnum = "$" + hexText(i % a.pcCount);
      else if (i < a.firstSong)
        pnum = "---";
      else
        pnum = "$" + hexText(i - a.firstSong);
      // A song row without a song (a stub) has no priority to show.
      const bool noPriority = i >= a.firstSong && isEmptySong(e.data);
      printText(con, "\xB3 " + field3(i) + "\xB3 " + padCut(pnum, 3) + "\xB3 " +
                         (noPriority ? std::string(3, ' ') : field3(e.priority)) + "\xB3 ");
      const ShownName name = shownEntryName(ws.gameNames, static_cast<int>(i), a);
      const uint8_t colour = con.textColour;
      if (name.fromGame) con.textColour = kGameNameColour;
      printGlyphs(con, padCut(name.text, 13));
      con.textColour = colour;
    } else {
      printText(con, "\xB3    \xB3    \xB3    \xB3              ");
    }
    printText(con, "\xB3" + gap + panelPiece(ws, j, !instrument.empty()));
  }
  printText(con, "\xC0" + h4 + "\xC1" + h4 + "\xC1" + h4 + "\xC1" + h14 + "\xD9" + gap + "\xC0" +
                     std::string(12, '\xC4') + "\xC1" + h14 + "\xD9");

  boxLine(con, "", 80, BoxMode::Top);
  boxLine(con, "Arrows and PgUp\\PgDn navigate, space plays current sound, enter selects field", 80, BoxMode::Top);
  boxLine(con, "to edit. Ctrl+Z undoes, Ctrl+Y redoes, S saves, Q quicksaves and Esc exits.", 80, BoxMode::Top);
  boxLine(con, "", 80, BoxMode::Bottom);

  const int f = ws.selection.selectedColumn;
  int x = 10, y = 198 + 16 * (ws.selection.selectedRow - anchor);
  if (f == 1) x = 90;
  if (f == 2) x = 130;
  if (f >= 3 && f <= 18) {
    x = (f % 2 == 1) ? 522 : 578;
    y = 118 + 16 * ((f - 3) / 2);
  }
  if (f == 19) {
    x = 522;
    y = 262;
  }
  drawCircle(con, x, y, 1, 10);
  drawCircle(con, x + 1, y, 1, 10);
  drawCircle(con, x, y + 1, 1, 10);
  drawCircle(con, x + 1, y + 1, 1, 10);
  // While the panel is edited, the row whose instrument it shows stays marked.
  if (f >= 3) paintCells(con, 12 + ws.selection.selectedRow - anchor, 1, kPanelRowCells, kPanelRowColours);
  const FieldCells cells = fieldCells(f, ws.selection.selectedRow - anchor);
  paintCells(con, cells.row, cells.column, cells.count, kInverseColours);

  // The last command's message, at the foot of the screen, below where the
  // prompts are asked.
  if (!ws.notice.empty()) printFootMessage(con, ws.notice, kFootRows);
  con.cursorRow = 22;
  con.cursorColumn = 0;
}
