// The song view of the song editor: the notes of every voice over the whole
// song in the rows below the editor's boxes, with the play position while
// the song plays and the stretch a crop is about to remove. In the window it
// is the song's picture (music/song_picture.h) on the pixel layer; the text
// cells under it hold the same view in code page 437 blocks, which is what a
// terminal shows.
#pragma once
#include <array>
#include <vector>

#include "console/console.h"
#include "music/song_notes.h"
#include "music/song_picture.h"

struct SongView {
  SongNotes notes;
  int ticksPerSecond = 0;
  int top = 0;   // the first text row
  int rows = 0;  // lanes and scale; 0 when nothing is drawn
};

// The view of the song's records on the rows from `top`, as far as they
// reach above the screen's last row (which is kept for messages).
SongView songViewAt(const Bytes& songRecords, int ticksPerSecond, int top);
void drawSongView(Console& console, const SongView& view, const SongMarks& marks = {});
// Blanks the view's rows again.
void eraseSongView(Console& console, const SongView& view);

// The text cells of the view, 80 columns a row: the lanes, then the scale.
struct SongViewCells {
  std::vector<std::array<uint8_t, kTextColumns>> codes;
  std::vector<std::array<uint8_t, kTextColumns>> colours;
};
SongViewCells songViewCells(const SongNotes& notes, int ticksPerSecond, const SongMarks& marks);
