#include "music/song_picture.h"

#include <png.h>

#include <algorithm>
#include <cmath>

namespace {

constexpr std::array<uint8_t, kOplVoices + 1> kLaneColours = {9, 10, 11, 14, 13, 2, 3, 6, 7, 5};

// A 3x5 font for the lane numbers and the scale, drawn twice its size: one
// row of 3 bits per line, the leftmost pixel in bit 2.
struct SmallGlyph {
  char c;
  std::array<uint8_t, 5> rows;
};
constexpr std::array<SmallGlyph, 12> kSmallFont = {{
    {'0', {7, 5, 5, 5, 7}}, {'1', {2, 6, 2, 2, 7}}, {'2', {7, 1, 7, 4, 7}}, {'3', {7, 1, 7, 1, 7}},
    {'4', {5, 5, 7, 1, 1}}, {'5', {7, 4, 7, 1, 7}}, {'6', {7, 4, 7, 5, 7}}, {'7', {7, 1, 2, 2, 2}},
    {'8', {7, 5, 7, 5, 7}}, {'9', {7, 5, 7, 1, 7}}, {'s', {3, 4, 2, 1, 6}}, {'R', {6, 5, 6, 5, 5}},
}};

class Canvas {
 public:
  Canvas(int width, int height) : width_(width), height_(height), pixels_(static_cast<size_t>(width) * height, 0) {}

  void plot(int x, int y, uint8_t colour) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
    pixels_[static_cast<size_t>(y) * width_ + x] = colour;
  }
  uint8_t at(int x, int y) const { return pixels_[static_cast<size_t>(y) * width_ + x]; }
  void fill(int x0, int y0, int x1, int y1, uint8_t colour) {
    for (int y = std::max(0, y0); y <= std::min(height_ - 1, y1); ++y)
      for (int x = std::max(0, x0); x <= std::min(width_ - 1, x1); ++x) plot(x, y, colour);
  }
  // Text in the small font at twice its size; each character 8 pixels wide.
  void text(int x, int y, const std::string& s, uint8_t colour) {
    for (const char c : s) {
      for (const SmallGlyph& g : kSmallFont) {
        if (g.c != c) continue;
        for (int row = 0; row < 5; ++row)
          for (int col = 0; col < 3; ++col)
            if (g.rows[row] & (4 >> col)) fill(x + 2 * col, y + 2 * row, x + 2 * col + 1, y + 2 * row + 1, colour);
      }
      x += 8;
    }
  }
  SongPicture take() { return {width_, height_, std::move(pixels_)}; }

 private:
  int width_, height_;
  std::vector<uint8_t> pixels_;
};

}  // namespace

int songLanes(const SongNotes& notes) { return notes.rhythm ? kOplVoices + 1 : kOplVoices; }

uint8_t laneColour(int lane) { return kLaneColours[static_cast<size_t>(std::clamp(lane, 0, kOplVoices))]; }

char laneLabel(int lane) { return lane >= kRhythmLane ? 'R' : static_cast<char>('1' + lane); }

PitchRange pitchRange(const SongNotes& notes) {
  bool any = false;
  PitchRange r{1e9, -1e9};
  for (const SongNote& n : notes.notes) {
    if (n.drum != Drum::None || !std::isfinite(n.pitch)) continue;
    any = true;
    r.low = std::min(r.low, n.pitch);
    r.high = std::max(r.high, n.pitch);
  }
  if (!any) return {};
  if (r.high - r.low < 12) {
    const double middle = (r.high + r.low) / 2;
    r = {middle - 6, middle + 6};
  }
  return r;
}

double noteHeight(const SongNote& note, const PitchRange& range) {
  switch (note.drum) {
    case Drum::BassDrum: return 0;
    case Drum::TomTom: return 0.25;
    case Drum::Snare: return 0.5;
    case Drum::Cymbal: return 0.75;
    case Drum::HiHat: return 1;
    case Drum::None: break;
  }
  if (!std::isfinite(note.pitch)) return 0;
  return std::clamp((note.pitch - range.low) / (range.high - range.low), 0.0, 1.0);
}

int scaleStepSeconds(double seconds, int units, int minApart) {
  static constexpr int kSteps[] = {1, 2, 5, 10, 15, 30, 60, 120, 300, 600, 900, 1800, 3600, 7200, 18000, 36000};
  if (!(seconds > 0) || units <= 0) return kSteps[0];
  const double perSecond = units / seconds;
  for (const int step : kSteps)
    if (step * perSecond >= minApart) return step;
  return 0;  // no mark but the song's start fits
}

std::string scaleLabel(int seconds) { return std::to_string(seconds) + "s"; }

SongPicture drawSongPicture(const SongNotes& notes, int ticksPerSecond, int width, const SongMarks& marks) {
  width = std::clamp(width, kMinPictureWidth, kMaxPictureWidth);
  const int lanes = songLanes(notes);
  const int lanesHeight = lanes * kLaneHeight;
  Canvas canvas(width, lanesHeight + kScaleHeight);
  const int plotWidth = width - kLabelWidth;
  const double total = static_cast<double>(std::max<int64_t>(1, notes.totalTicks));
  auto xOf = [&](double tick) {
    const double x = std::floor(std::clamp(tick, 0.0, total) * plotWidth / total);
    return kLabelWidth + std::min(plotWidth - 1, static_cast<int>(x));
  };

  // The stretch a crop removes: every other pixel red, the notes over it.
  if (marks.cropStart >= 0 && marks.cropEnd >= 0)
    for (int y = 0; y < lanesHeight; ++y)
      for (int x = xOf(marks.cropStart); x <= xOf(marks.cropEnd); ++x)
        if ((x + y) % 2 == 0) canvas.plot(x, y, kCropSpanColour);
  for (int lane = 0; lane < lanes; ++lane) {
    const int y0 = lane * kLaneHeight;
    for (int x = kLabelWidth; x < width; x += 2) canvas.plot(x, y0 + kLaneHeight - 1, kLaneLineColour);
    canvas.text(1, y0 + 3, std::string(1, laneLabel(lane)), laneColour(lane));
  }
  const PitchRange range = pitchRange(notes);
  for (const SongNote& n : notes.notes) {
    const int y = n.voice * kLaneHeight + 11 - static_cast<int>(std::lround(noteHeight(n, range) * 10));
    const int x0 = xOf(static_cast<double>(n.startTick));
    const int x1 = std::max(x0, xOf(static_cast<double>(n.startTick + n.lengthTicks)) - 1);
    canvas.fill(x0, y, x1, y + 2, laneColour(n.voice));
  }
  if (marks.cropStart >= 0 && marks.cropEnd >= 0)
    for (const double bound : {marks.cropStart, marks.cropEnd})
      canvas.fill(xOf(bound), 0, xOf(bound), lanesHeight - 1, kCropBoundColour);
  if (marks.playTick >= 0) {
    const int x = xOf(marks.playTick);
    canvas.fill(x, 0, std::min(x + 1, width - 1), lanesHeight - 1, kPlayMarkerColour);
  }

  // The scale: a mark and its label at every step from the start.
  const int rate = ticksPerSecond > 0 ? ticksPerSecond : 1;
  const double seconds = static_cast<double>(notes.totalTicks) / rate;
  const int labelPixels = 8 * static_cast<int>(scaleLabel(static_cast<int>(seconds)).size());
  const int step = scaleStepSeconds(seconds, plotWidth, labelPixels + 8);
  const int y0 = lanesHeight;
  for (int s = 0; s <= seconds && (step > 0 || s == 0); s += std::max(step, 1)) {
    const int x = xOf(static_cast<double>(s) * rate);
    canvas.fill(x, y0, x, y0 + 3, kScaleColour);
    const std::string label = scaleLabel(s);
    if (x + 2 + 8 * static_cast<int>(label.size()) <= width) canvas.text(x + 2, y0 + 4, label, kScaleColour);
    if (step == 0) break;
  }
  return canvas.take();
}

Bytes songPicturePng(const SongPicture& picture) {
  if (picture.width <= 0 || picture.height <= 0 ||
      picture.pixels.size() != static_cast<size_t>(picture.width) * picture.height)
    return {};
  std::vector<png_byte> colourMap;
  for (const auto& rgb : kVgaColours) colourMap.insert(colourMap.end(), rgb.begin(), rgb.end());
  std::vector<png_byte> indexes(picture.pixels.begin(), picture.pixels.end());
  for (png_byte& i : indexes) i &= 15;
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(picture.width);
  image.height = static_cast<png_uint_32>(picture.height);
  image.format = PNG_FORMAT_RGB_COLORMAP;
  image.colormap_entries = static_cast<png_uint_32>(kVgaColours.size());
  // The first call measures, the second writes.
  png_alloc_size_t size = 0;
  if (!png_image_write_to_memory(&image, nullptr, &size, 0, indexes.data(), 0, colourMap.data())) return {};
  Bytes png(size, '\0');
  const bool written = png_image_write_to_memory(&image, png.data(), &size, 0, indexes.data(), 0, colourMap.data());
  png_image_free(&image);
  if (!written) return {};
  png.resize(size);
  return png;
}
