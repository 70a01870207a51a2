// Reading song data into its records. Kept apart from the song operations so
// that the sound renderer and the player link it without the editor's number
// parsing.
#include <algorithm>

#include "music/imf_song.h"

ImfSong parseSong(const Bytes& data) {
  ImfSong song;
  if (data.size() >= 2 && data[0] == '\0' && data[1] == '\0') {
    song.songType = SongType::Bare;
    song.songRecords = data;
    return song;
  }
  song.songType = SongType::LengthWord;
  const size_t length = readU16(data, 0);
  const Bytes rest = sliceFrom(data, 2);
  song.songRecords = rest.substr(0, std::min(length, rest.size()));
  // Recognised by its length alone: the 01 00 and the marker are not examined.
  if (rest.size() > length && rest.size() - length == kSongTagBytes) {
    const Bytes tail = rest.substr(length);
    song.songName = tail.substr(2, kSongNameBytes);
    song.songComment = tail.substr(18, kSongCommentBytes);
  }
  return song;
}

ImfRecord readImfRecord(const Bytes& records, size_t offset) {
  ImfRecord r;
  r.registerNumber = byteAt(records, static_cast<int64_t>(offset));
  r.value = byteAt(records, static_cast<int64_t>(offset) + 1);
  r.delay = readS16(records, static_cast<int64_t>(offset) + 2);
  return r;
}

size_t recordCount(const Bytes& records) { return records.size() / kImfRecordBytes; }
