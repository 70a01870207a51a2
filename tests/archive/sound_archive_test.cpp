#include <gtest/gtest.h>

#include "archive/sound_archive.h"

namespace {

SoundArchive wordForm(int count) {
  SoundArchive a;
  a.entryCount = static_cast<int16_t>(count);
  a.pcCount = count;
  a.firstSong = kNoSongs;
  for (int i = 0; i < count; ++i) a.entries[i].data = "dd";
  return a;
}

TEST(SoundArchive, AppendAndRemoveInWordForm) {
  SoundArchive a = wordForm(63);
  a.entries[63].instrument = "stale";  // left over from an earlier removal
  appendSound(a);
  ASSERT_EQ(a.entryCount, 64);
  EXPECT_EQ(a.pcCount, 63);
  EXPECT_EQ(a.entries[63].data, Bytes("\xA0\x0F\xFF\xFF", 4));
  EXPECT_EQ(a.entries[63].priority, 80);
  EXPECT_EQ(visibleName(a.entries[63].name), "New_Sound");
  EXPECT_EQ(a.entries[63].instrument, "");
  EXPECT_EQ(kindOf(a, 63), SoundKind::AdLib);

  SoundArchive one = wordForm(1);
  appendSound(one);
  EXPECT_EQ(one.entryCount, 1);
  removeLastSound(one);
  EXPECT_EQ(one.entryCount, 1);

  SoundArchive two = wordForm(2);
  removeLastSound(two);
  EXPECT_EQ(two.entryCount, 1);

  SoundArchive full = wordForm(kMaxEntries);
  appendSound(full);
  EXPECT_EQ(full.entryCount, kMaxEntries);
}

TEST(SoundArchive, SongsMoveAtTheBoundary) {
  SoundArchive a;
  a.entryCount = 174;
  a.pcCount = 52;
  a.firstSong = 156;
  a.songCount = 18;
  for (int i = 156; i < 174; ++i) a.entries[i].data = "song";
  a.entries[156].priority = 9;
  removeFirstSong(a);
  EXPECT_EQ(a.firstSong, 157);
  EXPECT_EQ(a.songCount, 17);
  EXPECT_EQ(a.entryCount, 174);
  EXPECT_EQ(a.entries[156].data, "");
  EXPECT_EQ(a.entries[156].name, Bytes("<EMPTY>\0", 8));
  EXPECT_EQ(a.entries[156].priority, 9);
  EXPECT_EQ(kindOf(a, 156), SoundKind::Reserved);

  insertSongBeforeFirst(a, "new");
  EXPECT_EQ(a.firstSong, 156);
  EXPECT_EQ(a.songCount, 18);
  EXPECT_EQ(a.entries[156].data, "new");
  insertSongBeforeFirst(a, "newer");
  EXPECT_EQ(a.entries[155].data, "newer");
  EXPECT_EQ(kindOf(a, 155), SoundKind::ImfSong);
  EXPECT_EQ(kindOf(a, 103), SoundKind::AdLib);
  EXPECT_EQ(kindOf(a, 104), SoundKind::Reserved);

  SoundArchive none;
  removeFirstSong(none);
  EXPECT_EQ(none.firstSong, 0);
  insertSongBeforeFirst(none, "x");  // no slot before index 0
  EXPECT_EQ(none.songCount, 0);
}

TEST(SoundArchive, VisibleName) {
  EXPECT_EQ(visibleName(Bytes("AB\0CD", 5)), "AB");
  EXPECT_EQ(visibleName("ABCDEFGHIJKL"), "");
  EXPECT_EQ(visibleName(Bytes("\0", 1)), "");
}

}  // namespace
