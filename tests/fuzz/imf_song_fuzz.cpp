// The song parse and the song operations on any song data: the first two
// bytes choose a speed and the crop bounds, the rest is the song. Song data
// read as a Wolfenstein chunk must give back its own bytes, and records
// stored as type 0 must read as type 0 again. The notes of the records lie
// within the song and their lanes, and the song's picture can be drawn.
#include <cstddef>
#include <cstdint>

#include "music/imf_song.h"
#include "music/song_notes.h"
#include "music/song_picture.h"
#include "music/wolf_song_chunk.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const Bytes in(reinterpret_cast<const char*>(data), size);
  const uint8_t speed = byteAt(in, 0), cut = byteAt(in, 1);
  const Bytes songData = sliceFrom(in, 2);
  if (const auto wolf = parseWolfSongChunk(songData); wolf && wolfSongChunkBytes(*wolf) != songData) __builtin_trap();
  const ImfSong song = parseSong(songData);
  const float total = songTotalTicks(song.songRecords);
  changeSongSpeed(song.songRecords, static_cast<double>(speed) * 3 - 200);
  const double start = cropStartTick(std::to_string(cut), kTicksPerSecond);
  const double end = cropEndTick("0", total, kTicksPerSecond);
  if (start < end) cropSong(song.songRecords, start, end, (cut & 1) != 0);
  if (fitsLengthWord(song)) {
    exportedSongData(song);
    storedSongData(song);
  }
  const SongNotes notes = songNotes(song.songRecords);
  for (const SongNote& n : notes.notes)
    if (n.voice < 0 || n.voice > kRhythmLane || n.startTick < 0 || n.lengthTicks < 0 ||
        n.startTick + n.lengthTicks > notes.totalTicks)
      __builtin_trap();
  SongMarks marks;
  marks.cropStart = start;
  marks.cropEnd = end;
  marks.playTick = static_cast<double>(speed) * 100;
  const SongPicture picture = drawSongPicture(notes, kTicksPerSecond, kMinPictureWidth + cut, marks);
  if (picture.pixels.size() != static_cast<size_t>(picture.width) * picture.height) __builtin_trap();
  // A type-0 song stays type 0 through a store, whatever its records.
  ImfSong bare = song;
  bare.songType = SongType::Bare;
  if (parseSong(storedSongData(bare)).songType != SongType::Bare) __builtin_trap();
  return 0;
}
