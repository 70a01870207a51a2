// The song view below the song editor's boxes, read from the screen dumps of
// the scripted console: the notes of the test song in their lanes, the scale,
// and the play position moving while the song plays.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "music/notes_song.h"
#include "support/program_run.h"
#include "support/song_archives.h"

namespace {

constexpr int kPlotColumns = 79;

// The cells of a dumped row, one string per character.
std::vector<std::string> cellsOf(const std::string& row) {
  std::vector<std::string> cells;
  for (size_t i = 0; i < row.size();) {
    const auto lead = static_cast<unsigned char>(row[i]);
    const size_t n = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
    cells.push_back(row.substr(i, n));
    i += n;
  }
  cells.resize(80, " ");
  return cells;
}

// The view's first row: the lane of voice 1, below the editor's boxes.
size_t firstLaneRow(const ScreenDump& s) {
  for (size_t r = 1; r + 9 < s.rows.size(); ++r)
    if (s.row(r).substr(0, 1) == "1" && s.row(r + 8).substr(0, 1) == "9" && s.row(r - 1).find("│") == std::string::npos)
      return r;
  return 0;
}

bool isBlock(const std::string& cell) { return cell == "▄" || cell == "■" || cell == "▀"; }

// The columns a stretch of ticks covers, after the lane's number.
std::pair<int, int> columnsOf(int64_t start, int64_t end) {
  const int first = 1 + static_cast<int>(start * kPlotColumns / kNotesSongTicks);
  const int last = std::max(first, static_cast<int>(std::ceil(double(end) * kPlotColumns / kNotesSongTicks)));
  return {first, std::min(last, kPlotColumns)};
}

std::string writeNotesSong(const ScratchFolder& dir) {
  return writeSongArchive(dir, SongGame::Keen4, chunksWithSong(notesSongRecords()));
}

TEST(SongView, EachNoteInItsLaneAtItsTimeAndHeight) {
  ScratchFolder dir;
  const RunResult r = dir.run({writeNotesSong(dir)}, "End\nEnter\nx\nEsc\nEsc\n");
  ASSERT_EQ(r.exitStatus, 0) << r.stdErr;
  const ScreenDump& s = r.screens[2];  // the editor waiting for its first key
  ASSERT_EQ(s.row(1).substr(0, 22), "│ Editing IMF music.");
  const size_t laneRow = firstLaneRow(s);
  ASSERT_GT(laneRow, 13u) << s.text();
  // Nine voices and the drums, then the scale in seconds.
  std::vector<std::vector<bool>> covered(10, std::vector<bool>(80, false));
  for (const ExpectedNote& n : notesSongNotes()) {
    const auto [first, last] = columnsOf(n.start, n.start + n.length);
    for (int c = first; c <= last; ++c) covered[static_cast<size_t>(n.voice)][static_cast<size_t>(c)] = true;
  }
  for (size_t lane = 0; lane < 10; ++lane) {
    const std::vector<std::string> cells = cellsOf(s.row(laneRow + lane));
    EXPECT_EQ(cells[0], lane < 9 ? std::to_string(lane + 1) : "R") << lane;
    for (size_t c = 1; c < 80; ++c)
      EXPECT_EQ(isBlock(cells[c]), covered[lane][c]) << "lane " << lane << ", column " << c << ": " << cells[c];
  }
  // The rest: no lane holds anything between the chord and the drum.
  const auto [restFirst, restLast] = columnsOf(kNotesSongRestStart, kNotesSongRestEnd);
  for (size_t lane = 0; lane < 10; ++lane)
    for (int c = restFirst + 1; c < restLast; ++c)
      EXPECT_EQ(cellsOf(s.row(laneRow + lane))[static_cast<size_t>(c)], " ") << lane << " " << c;
  // The scale's lowest note sits low in its lane, the highest (the carrier's
  // multiplier making G3's F-number a G4) high.
  const std::vector<std::string> voice0 = cellsOf(s.row(laneRow));
  EXPECT_EQ(voice0[static_cast<size_t>(columnsOf(0, 280).first)], "▄");
  EXPECT_EQ(voice0[static_cast<size_t>(columnsOf(1120, 1400).first + 1)], "▀");
  EXPECT_EQ(s.row(laneRow + 10).substr(0, 4), " 0s ");
  EXPECT_NE(s.row(laneRow + 10).find(" 4s"), std::string::npos);
}

TEST(SongView, ThePlayMarkerMovesWhileTheSongPlays) {
  // On the disk audio driver the player takes samples at playing speed; the
  // screen is dumped when each wait ends, 1 s and 2.5 s into the song.
  ScratchFolder dir;
  const RunResult r = dir.run({writeNotesSong(dir)}, "End\nEnter\n6\nWait 1000\nWait 1500\nEsc\nEsc\nEsc\n",
                              {"SDL_AUDIODRIVER=disk", "SDL_DISKAUDIOFILE=" + dir.file("device.raw")});
  ASSERT_EQ(r.exitStatus, 0) << r.stdErr;
  std::vector<int> markers;
  for (const ScreenDump& s : r.screens) {
    if (s.waitFor.rfind("wait ", 0) != 0) continue;
    const size_t laneRow = firstLaneRow(s);
    ASSERT_GT(laneRow, 13u) << s.text();
    // Voice 5 is silent: the marker stands alone there.
    const std::vector<std::string> cells = cellsOf(s.row(laneRow + 4));
    const auto at = std::find(cells.begin(), cells.end(), "│");
    ASSERT_NE(at, cells.end()) << s.text();
    markers.push_back(static_cast<int>(at - cells.begin()));
    // It crosses every lane.
    for (size_t lane = 0; lane < 10; ++lane)
      EXPECT_EQ(cellsOf(s.row(laneRow + lane))[static_cast<size_t>(markers.back())], "│") << lane;
  }
  ASSERT_EQ(markers.size(), 2u);
  // 79 columns for 5 seconds: 1 s is near column 17, 2.5 s near column 40.
  EXPECT_NEAR(markers[0], 17, 4);
  EXPECT_NEAR(markers[1], 40, 4);
  // Once stopped, the editor's view shows no marker.
  const auto stopped = std::find_if(r.screens.begin(), r.screens.end(), [](const ScreenDump& s) { return s.waitFor == "key 7"; });
  ASSERT_NE(stopped, r.screens.end());
  EXPECT_EQ(stopped->row(firstLaneRow(*stopped) + 4), "5");
}

}  // namespace
