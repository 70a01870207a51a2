#include "screens/song_view.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace {

// Code page 437: lower half, small square and upper half blocks for a note's
// height in its lane; shade for the stretch a crop removes; double and single
// vertical lines for its bounds and the play position.
constexpr uint8_t kLowBlock = 0xDC;
constexpr uint8_t kMiddleBlock = 0xFE;
constexpr uint8_t kHighBlock = 0xDF;
constexpr uint8_t kCropShade = 0xB0;
constexpr uint8_t kCropBound = 0xBA;
constexpr uint8_t kPlayMarker = 0xB3;

constexpr int kPlotColumns = kTextColumns - 1;  // after the lane's label

}  // namespace

SongViewCells songViewCells(const SongNotes& notes, int ticksPerSecond, const SongMarks& marks) {
  const int lanes = songLanes(notes);
  SongViewCells cells;
  cells.codes.assign(static_cast<size_t>(lanes + 1), {});
  cells.colours.assign(static_cast<size_t>(lanes + 1), {});
  for (auto& row : cells.codes) row.fill(' ');
  for (auto& row : cells.colours) row.fill(kScaleColour);
  const double total = static_cast<double>(std::max<int64_t>(1, notes.totalTicks));
  auto columnOf = [&](double tick) {
    const double c = std::floor(std::clamp(tick, 0.0, total) * kPlotColumns / total);
    return 1 + std::min(kPlotColumns - 1, static_cast<int>(c));
  };
  // The last column a stretch ending at `tick` covers.
  auto lastColumnOf = [&](double tick, int first) {
    const double c = std::ceil(std::clamp(tick, 0.0, total) * kPlotColumns / total) - 1;
    return std::max(first, 1 + std::min(kPlotColumns - 1, static_cast<int>(c)));
  };

  const bool crop = marks.cropStart >= 0 && marks.cropEnd >= 0;
  const int cropFirst = crop ? columnOf(marks.cropStart) : 0;
  const int cropLast = crop ? columnOf(marks.cropEnd) : -1;
  for (int lane = 0; lane < lanes; ++lane) {
    auto& codes = cells.codes[static_cast<size_t>(lane)];
    auto& colours = cells.colours[static_cast<size_t>(lane)];
    codes[0] = static_cast<uint8_t>(laneLabel(lane));
    colours[0] = laneColour(lane);
    for (int c = cropFirst; c <= cropLast; ++c) {
      codes[c] = kCropShade;
      colours[c] = kCropSpanColour;
    }
  }
  const PitchRange range = pitchRange(notes);
  for (const SongNote& n : notes.notes) {
    const double h = noteHeight(n, range);
    const uint8_t code = h < 1.0 / 3 ? kLowBlock : h < 2.0 / 3 ? kMiddleBlock : kHighBlock;
    const int first = columnOf(static_cast<double>(n.startTick));
    const int last = lastColumnOf(static_cast<double>(n.startTick + n.lengthTicks), first);
    auto& codes = cells.codes[static_cast<size_t>(n.voice)];
    auto& colours = cells.colours[static_cast<size_t>(n.voice)];
    for (int c = first; c <= last; ++c) {
      codes[c] = code;
      const uint8_t background = c >= cropFirst && c <= cropLast ? kCropSpanColour : 0;
      colours[c] = static_cast<uint8_t>(background << 4 | laneColour(n.voice));
    }
  }
  auto column = [&](int c, uint8_t code, uint8_t colour) {
    for (int lane = 0; lane < lanes; ++lane) {
      cells.codes[static_cast<size_t>(lane)][c] = code;
      cells.colours[static_cast<size_t>(lane)][c] = colour;
    }
  };
  if (crop) {
    column(cropFirst, kCropBound, kCropBoundColour);
    column(cropLast, kCropBound, kCropBoundColour);
  }
  if (marks.playTick >= 0) column(columnOf(marks.playTick), kPlayMarker, kPlayMarkerColour);

  // The scale: each mark's label from its column on.
  const int rate = ticksPerSecond > 0 ? ticksPerSecond : 1;
  const double seconds = static_cast<double>(notes.totalTicks) / rate;
  const int width = static_cast<int>(scaleLabel(static_cast<int>(seconds)).size());
  const int step = scaleStepSeconds(seconds, kPlotColumns, width + 1);
  auto& scale = cells.codes.back();
  int free = 1;  // the first column no label holds
  for (int s = 0; s <= seconds; s += std::max(step, 1)) {
    const int c = columnOf(static_cast<double>(s) * rate);
    const std::string label = scaleLabel(s);
    if (c >= free && c + static_cast<int>(label.size()) <= kTextColumns) {
      for (size_t i = 0; i < label.size(); ++i) scale[static_cast<size_t>(c) + i] = static_cast<uint8_t>(label[i]);
      free = c + static_cast<int>(label.size()) + 1;
    }
    if (step == 0) break;
  }
  return cells;
}

SongView songViewAt(const Bytes& songRecords, int ticksPerSecond, int top) {
  SongView view;
  view.notes = songNotes(songRecords);
  view.ticksPerSecond = ticksPerSecond;
  view.top = top;
  // The lanes and the scale, above the last row.
  view.rows = std::clamp(songLanes(view.notes) + 1, 0, kTextRows - 1 - top);
  return view;
}

void drawSongView(Console& console, const SongView& view, const SongMarks& marks) {
  if (view.rows <= 0) return;
  const SongViewCells cells = songViewCells(view.notes, view.ticksPerSecond, marks);
  for (int r = 0; r < view.rows && r < static_cast<int>(cells.codes.size()); ++r) {
    console.cells[view.top + r] = cells.codes[static_cast<size_t>(r)];
    console.cellColours[view.top + r] = cells.colours[static_cast<size_t>(r)];
  }
  if (console.pixels.empty()) return;
  const SongPicture picture = drawSongPicture(view.notes, view.ticksPerSecond, kPixelWidth, marks);
  const int height = std::min(picture.height, view.rows * 16);
  drawPixels(console, 0, view.top * 16, picture.width, height, picture.pixels);
}

void eraseSongView(Console& console, const SongView& view) {
  if (view.rows <= 0) return;
  const int row = console.cursorRow, column = console.cursorColumn;
  for (int r = view.top; r < view.top + view.rows; ++r) {
    console.cursorRow = r;
    console.cursorColumn = 0;
    printText(console, std::string(kTextColumns - 1, ' '));
    // The last column without moving on to the next row.
    console.cells[r][kTextColumns - 1] = ' ';
    paintCells(console, r, kTextColumns - 1, 1, console.textColour);
  }
  console.cursorRow = row;
  console.cursorColumn = column;
}
