// Wolfenstein 3-D's music chunks: a 16-bit length word, the IMF records and
// the 88-byte tag its sound tool wrote after them. The tag is not the tag
// block of imf_song.h: a 16-bit value (1 in real songs, 0 in stubs), the
// song's name and "IMF" as zero-terminated strings, a few bytes, the source
// path (such as "\sound\WONDERIN.IMF") zero-terminated, and filler to 88
// bytes. Songs that only the registered game has are stubs in the shareware
// file: the tag alone, its value 0 doubling as a length word of 0.
#pragma once
#include <cstdint>
#include <optional>

#include "platform/bytes.h"

enum class WolfChunkKind {
  Song,  // records and tag
  Stub,  // no records: a song the file does not hold
};

struct WolfSongTag {
  uint16_t value = 0;  // 1 in real songs, 0 in stubs
  Bytes name;          // without its zero byte
  Bytes sourcePath;    // without its zero byte
};

struct WolfSongChunk {
  WolfChunkKind kind = WolfChunkKind::Song;
  Bytes records;         // without the length word; empty for a stub
  Bytes tag;             // the 88 tag bytes exactly as stored
  bool tagOnly = false;  // stored as the bare tag, without a length word of its own
  WolfSongTag fields;
};

// The chunk when it has Wolfenstein's layout: exactly 88 bytes after the
// length word and the records it counts, and those bytes read as the tag
// (value 0 or 1, a printable name, "IMF" or its last letters, a printable
// path ending ".IMF");
// or an 88-byte stub: the length word 0 and a printable zero-terminated name
// after it, whatever the rest holds (the shareware file has stubs that break
// the tag pattern). Anything else (type-0 songs, songs with
// the editor's tag block or without a tag) gives nothing.
std::optional<WolfSongChunk> parseWolfSongChunk(const Bytes& data);

// The chunk's bytes: the length word, the records and the tag as stored, or
// the bare tag when it was stored so and there are still no records. A
// parsed chunk gives back exactly the bytes it was read from.
Bytes wolfSongChunkBytes(const WolfSongChunk& chunk);

// The records of song data as an archive entry holds it: a Wolfenstein 3-D
// chunk's (none for a stub), else those parseSong finds (type 0 or type 1).
Bytes songRecordsOf(const Bytes& songData);

// What the list shows for the chunk: "<EMPTY>" for a stub, the tag's name for
// a song.
Bytes wolfSongDisplayName(const WolfSongChunk& chunk);

// Whether song data holds no song: a Wolfenstein 3-D stub (a length word of
// 0 and the tag). Such a row shows no priority: the bytes a priority would be
// read from are the stub's tag.
bool isEmptySong(const Bytes& songData);
