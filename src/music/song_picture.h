// The picture of a song's notes: one lane per OPL2 voice (and one for the
// rhythm-mode drums when the song uses them), time running left to right
// over the whole song, each note a bar at its height in its lane, and a scale
// in seconds at the game's tempo below. The song editor shows it in the
// window (and in text cells in a terminal); ombrelix-batch picture writes it
// as a PNG. Pure routines: notes in, palette indexes or PNG bytes out.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "music/song_notes.h"
#include "platform/bytes.h"

// The 16 colours of the VGA text palette as RGB; the picture's pixels index them.
constexpr std::array<std::array<uint8_t, 3>, 16> kVgaColours = {{
    {0x00, 0x00, 0x00}, {0x00, 0x00, 0xAA}, {0x00, 0xAA, 0x00}, {0x00, 0xAA, 0xAA},
    {0xAA, 0x00, 0x00}, {0xAA, 0x00, 0xAA}, {0xAA, 0x55, 0x00}, {0xAA, 0xAA, 0xAA},
    {0x55, 0x55, 0x55}, {0x55, 0x55, 0xFF}, {0x55, 0xFF, 0x55}, {0x55, 0xFF, 0xFF},
    {0xFF, 0x55, 0x55}, {0xFF, 0x55, 0xFF}, {0xFF, 0xFF, 0x55}, {0xFF, 0xFF, 0xFF},
}};

// Pixel sizes: a lane is one text row high, the scale below is one more, and
// the lane numbers take the first text column.
constexpr int kLaneHeight = 16;
constexpr int kScaleHeight = 16;
constexpr int kLabelWidth = 8;
constexpr int kDefaultPictureWidth = 640;
constexpr int kMinPictureWidth = 80;
constexpr int kMaxPictureWidth = 16384;

// Colours of the marks.
constexpr uint8_t kCropSpanColour = 4;     // red behind the stretch a crop removes
constexpr uint8_t kCropBoundColour = 12;   // light red at its start and end
constexpr uint8_t kPlayMarkerColour = 15;  // white at the play position
constexpr uint8_t kScaleColour = 7;
constexpr uint8_t kLaneLineColour = 8;

// Ticks to mark on the picture; negative where there is no such mark.
struct SongMarks {
  double cropStart = -1;
  double cropEnd = -1;
  double playTick = -1;
};

// The lowest and highest melodic pitch of the song, at least an octave apart.
struct PitchRange {
  double low = 48;
  double high = 72;
};

// 9 lanes, or 10 with the drums.
int songLanes(const SongNotes& notes);
uint8_t laneColour(int lane);
// The lane's name as drawn at its left: the voice 1 to 9 or R for the drums.
char laneLabel(int lane);
PitchRange pitchRange(const SongNotes& notes);
// A note's height in its lane, 0 (lowest) to 1 (highest): a pitch within the
// song's range, a drum by its kind (bass drum lowest, hi-hat highest).
double noteHeight(const SongNote& note, const PitchRange& range);
// The seconds between two marks of the scale, so that marks lie at least
// `minApart` units apart when `units` cover the song's `seconds`.
int scaleStepSeconds(double seconds, int units, int minApart);
// The label of a mark of the scale.
std::string scaleLabel(int seconds);

struct SongPicture {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> pixels;  // palette indexes, row by row
};

// The picture at `width` pixels (kMinPictureWidth to kMaxPictureWidth), as
// high as its lanes and scale; ticksPerSecond is the game's IMF rate.
SongPicture drawSongPicture(const SongNotes& notes, int ticksPerSecond, int width, const SongMarks& marks = {});

// The picture as a PNG with the 16 colours as its palette; empty when libpng
// cannot write it.
Bytes songPicturePng(const SongPicture& picture);
