#include "music/wolf_song_chunk.h"

#include <gtest/gtest.h>

#include "music/imf_song.h"
#include "music/song_bytes.h"
#include "support/program_run.h"

namespace {

const Bytes kPath = "\\sound\\WONDERIN.IMF";

// A tag in the game's layout: the value, the name and "IMF" zero-terminated,
// two bytes that are no text, the path zero-terminated, filler to 88 bytes.
Bytes wolfTag(uint16_t value, const Bytes& name, const Bytes& path = kPath) {
  Bytes tag;
  appendU16(tag, value);
  tag += name + Bytes("\0IMF\0", 5) + bytesOf({0x07, 0x01}) + path + Bytes(1, '\0');
  tag += Bytes("\x00\xFF\x41\x00", 4);
  tag.resize(kSongTagBytes, '\x5A');
  return tag;
}

const Bytes kRecords = recordsOf({{0, 0, 0}, {0x20, 0x01, 10}, {0xB0, 0x31, 300}});

TEST(WolfSongChunk, RealSongGivesRecordsTagFieldsAndItsBytesBack) {
  const Bytes tag = wolfTag(1, "Wonderin");
  const Bytes data = withLengthWord(kRecords) + tag;
  const std::optional<WolfSongChunk> chunk = parseWolfSongChunk(data);
  ASSERT_TRUE(chunk);
  EXPECT_EQ(chunk->kind, WolfChunkKind::Song);
  EXPECT_EQ(chunk->records, kRecords);
  EXPECT_EQ(chunk->tag, tag);
  EXPECT_EQ(chunk->fields.value, 1);
  EXPECT_EQ(chunk->fields.name, "Wonderin");
  EXPECT_EQ(chunk->fields.sourcePath, kPath);
  EXPECT_EQ(wolfSongDisplayName(*chunk), "Wonderin");
  EXPECT_EQ(wolfSongChunkBytes(*chunk), data);

  // New records (a speed change, a crop) keep the tag byte for byte.
  WolfSongChunk edited = *chunk;
  edited.records = recordsOf({{0xB0, 0x11, 5}});
  EXPECT_EQ(wolfSongChunkBytes(edited), bytesOf({4, 0, 0xB0, 0x11, 5, 0}) + tag);
}

TEST(WolfSongChunk, StubsAreEmptySongsKeptAsStored) {
  struct Case {
    const char* what;
    Bytes data;
    bool tagOnly;
  };
  const Case cases[] = {
      {"the bare tag, its value the length word", wolfTag(0, "Pacman", "\\sound\\PACMAN.IMF"), true},
      {"a length word of 0 before the tag", withLengthWord({}) + wolfTag(0, "Pacman", "\\sound\\PACMAN.IMF"), false},
      {"path in lower case", wolfTag(0, "X", "c:\\music\\x.imf"), true},
      {"empty name", wolfTag(0, ""), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::optional<WolfSongChunk> chunk = parseWolfSongChunk(c.data);
    ASSERT_TRUE(chunk);
    EXPECT_EQ(chunk->kind, WolfChunkKind::Stub);
    EXPECT_EQ(chunk->records, "");
    EXPECT_EQ(chunk->tagOnly, c.tagOnly);
    EXPECT_EQ(chunk->fields.value, 0);
    EXPECT_EQ(wolfSongDisplayName(*chunk), "<EMPTY>");
    EXPECT_EQ(wolfSongChunkBytes(*chunk), c.data);
  }
  const std::optional<WolfSongChunk> stub = parseWolfSongChunk(wolfTag(0, "Pacman", "\\sound\\PACMAN.IMF"));
  ASSERT_TRUE(stub);
  EXPECT_EQ(stub->fields.name, "Pacman");
  EXPECT_EQ(stub->fields.sourcePath, "\\sound\\PACMAN.IMF");
}

TEST(WolfSongChunk, OtherSongDataIsNotTakenForIt) {
  // A type-0 song of exactly a stub's size, starting with the usual 00 00 00 00 record.
  Bytes typeZero88 = recordsOf({{0, 0, 0}});
  while (typeZero88.size() < kSongTagBytes) typeZero88 += recordsOf({{0x43, 0x3F, 7}});
  Bytes pathToTheEnd = wolfTag(1, "Song", "");
  pathToTheEnd.replace(kSongTagBytes - 19, 19, "\\sound\\LONGNAME.IMF");
  Bytes badName = wolfTag(1, "Wonderin");
  badName[4] = '\x01';

  const Bytes tagged = withLengthWord(kRecords);
  struct Case {
    const char* what;
    Bytes data;
  };
  const Case cases[] = {
      {"Keen or Cosmo type-0 song", recordsOf({{0, 0, 0}}) + kRecords},
      {"type-0 song of 88 bytes", typeZero88},
      {"Keen type-1 song with the editor's tag", tagged + songTagBytes({"Keen theme", "By me"})},
      {"editor's tag with a full name and IMF comment",
       tagged + songTagBytes({"ABCDEFGHIJKLMNO", "IMF\\sound\\WONDERIN.IMF"})},
      {"type-1 song without tag", tagged},
      {"one tag byte missing", tagged + wolfTag(1, "Wonderin").substr(1)},
      {"one byte after the tag", tagged + wolfTag(1, "Wonderin") + "x"},
      {"tag value 2", tagged + wolfTag(2, "Wonderin")},
      {"no IMF after the name", tagged + wolfTag(1, "Wonderin").replace(11, 3, "MID")},
      {"name with a control byte", tagged + badName},
      {"path of another kind of file", tagged + wolfTag(1, "Wonderin", "\\sound\\WONDERIN.MID")},
      {"path not ended by a zero byte", tagged + pathToTheEnd},
      {"a real song's tag without a length word", wolfTag(1, "Wonderin")},
      {"length word beyond the data", bytesOf({200, 0}) + wolfTag(1, "Wonderin")},
      {"one byte", bytesOf({0})},
      {"empty", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_FALSE(parseWolfSongChunk(c.data));
  }
}

}  // namespace
