// ombrelix-batch picture: the notes of the test song in their lanes of the
// PNG, read back pixel by pixel, and the same picture as the song editor's
// window shows below its boxes.
#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>

#include "music/notes_song.h"
#include "music/song_picture.h"
#include "support/program_run.h"
#include "support/song_archives.h"

namespace {

struct Rgb {
  int width = 0, height = 0;
  std::vector<png_byte> pixels;
  bool is(int x, int y, uint8_t colour) const {
    const size_t i = 3 * (static_cast<size_t>(y) * width + x);
    return std::equal(kVgaColours[colour].begin(), kVgaColours[colour].end(), pixels.begin() + static_cast<long>(i));
  }
};

Rgb readPng(const Bytes& file) {
  Rgb out;
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, file.data(), file.size())) return out;
  image.format = PNG_FORMAT_RGB;
  out.pixels.resize(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, out.pixels.data(), 0, nullptr)) return {};
  out.width = static_cast<int>(image.width);
  out.height = static_cast<int>(image.height);
  return out;
}

// The topmost row of the lane in the lane's colour at x, or -1.
int barRow(const Rgb& png, int lane, int x) {
  for (int y = lane * kLaneHeight; y < (lane + 1) * kLaneHeight - 1; ++y)
    if (png.is(x, y, laneColour(lane))) return y;
  return -1;
}

void expectNotesInTheirLanes(const Rgb& png, int width) {
  ASSERT_EQ(png.width, width);
  ASSERT_EQ(png.height, 10 * kLaneHeight + kScaleHeight);
  const int plot = width - kLabelWidth;
  auto xOf = [&](int64_t tick) { return kLabelWidth + static_cast<int>(tick * plot / kNotesSongTicks); };
  // Each column of the plot, two pixels clear of a note's ends, shows a bar
  // in a lane exactly where a note of that lane sounds.
  for (int lane = 0; lane < 10; ++lane) {
    for (int x = kLabelWidth; x < width; ++x) {
      bool inside = false, near = false;
      for (const ExpectedNote& n : notesSongNotes()) {
        if (n.voice != lane) continue;
        const int x0 = xOf(n.start), x1 = xOf(n.start + n.length);
        inside = inside || (x >= x0 + 2 && x <= x1 - 3);
        near = near || (x >= x0 - 2 && x <= x1 + 2);
      }
      if (inside) {
        EXPECT_GE(barRow(png, lane, x), 0) << "lane " << lane << ", x " << x;
      } else if (!near) {
        EXPECT_EQ(barRow(png, lane, x), -1) << "lane " << lane << ", x " << x;
      }
    }
  }
  // The scale climbs in its lane, the last note by its carrier's multiplier.
  int previous = kLaneHeight;
  for (const ExpectedNote& n : notesSongNotes()) {
    if (n.voice != 0) continue;
    const int y = barRow(png, 0, xOf(n.start + n.length / 2));
    EXPECT_LT(y, previous) << n.pitch;
    previous = y;
  }
  // The chord: C, E and G at rising heights in lanes 2 to 4.
  const int chordX = xOf(1400 + 280);
  EXPECT_GT(barRow(png, 1, chordX) - kLaneHeight, barRow(png, 2, chordX) - 2 * kLaneHeight);
  EXPECT_GT(barRow(png, 2, chordX) - 2 * kLaneHeight, barRow(png, 3, chordX) - 3 * kLaneHeight);
}

TEST(BatchPicture, TheNotesOfTheSongInTheirLanes) {
  ScratchFolder dir;
  const std::string archive = writeSongArchive(dir, SongGame::Keen4, chunksWithSong(notesSongRecords()));
  dir.write("SONG.IMF", withLengthWord(notesSongRecords()));
  struct Case {
    std::vector<std::string> args;
    int width;
  };
  const Case cases[] = {
      {{"picture", archive, "19", "OUT.PNG"}, 640},
      {{"picture", archive, "19", "OUT.PNG", "--width", "1280"}, 1280},
      {{"picture", "SONG.IMF", "OUT.PNG", "--width=333"}, 333},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.back());
    const BatchRunResult r = dir.runBatch(c.args);
    ASSERT_EQ(r.exitStatus, 0) << r.stdErr;
    expectNotesInTheirLanes(readPng(dir.read("OUT.PNG")), c.width);
  }
}

TEST(BatchPicture, TheSamePictureAsTheSongEditorsWindow) {
  ScratchFolder dir;
  const std::string archive = writeSongArchive(dir, SongGame::Keen4, chunksWithSong(notesSongRecords()));
  ASSERT_EQ(dir.runBatch({"picture", archive, "19", "OUT.PNG"}).exitStatus, 0);
  // The snapshot is of the last wait for a key: the script then runs out
  // in the editor, which ends the run.
  const RunResult r = dir.run({archive}, "End\nEnter\n", {"OMBRELIX_SNAPSHOT=" + dir.file("SHOT.PNG")});
  ASSERT_EQ(r.last().row(1).substr(0, 22), "│ Editing IMF music.") << r.stdErr;
  const Rgb picture = readPng(dir.read("OUT.PNG"));
  const Rgb shot = readPng(dir.read("SHOT.PNG"));
  ASSERT_EQ(shot.width, 640);
  ASSERT_EQ(picture.width, 640);
  // The view starts on the text row of voice 1's lane, below the boxes.
  size_t laneRow = 14;
  while (laneRow < 29 && r.last().row(laneRow).substr(0, 1) != "1") ++laneRow;
  const size_t top = laneRow * 16 * 640 * 3;
  ASSERT_LE(top + picture.pixels.size(), shot.pixels.size());
  EXPECT_TRUE(std::equal(picture.pixels.begin(), picture.pixels.end(), shot.pixels.begin() + static_cast<long>(top)));
}

TEST(BatchPicture, BadWidthsAndEntriesThatAreNoSongs) {
  ScratchFolder dir;
  const std::string archive = writeSongArchive(dir, SongGame::Keen4, chunksWithSong(notesSongRecords()));
  struct Case {
    std::vector<std::string> args;
    std::string message;
  };
  const Case cases[] = {
      {{"picture", archive, "19", "OUT.PNG", "--width", "79"}, "The width 79 is not a number from 80 to 16384"},
      {{"picture", archive, "19", "OUT.PNG", "--width", "16385"}, "The width 16385 is not a number from 80 to 16384"},
      {{"picture", archive, "19", "OUT.PNG", "--width", "6x0"}, "The width 6x0 is not a number from 80 to 16384"},
      {{"picture", archive, "3", "OUT.PNG"}, "Entry 3 is not a song"},
      {{"picture", archive, "OUT.PNG", "X"}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    const BatchRunResult r = dir.runBatch(c.args);
    EXPECT_EQ(r.exitStatus, 1);
    EXPECT_NE(r.stdErr.find(c.message), std::string::npos) << r.stdErr;
    EXPECT_FALSE(dir.exists("OUT.PNG"));
  }
}

}  // namespace
