#include "music/imf_song.h"

#include <gtest/gtest.h>

#include <vector>

#include "support/program_run.h"
#include "music/song_bytes.h"

namespace {


std::vector<int> delaysOf(const Bytes& records) {
  std::vector<int> d;
  for (size_t i = 0; i < recordCount(records); ++i) d.push_back(readImfRecord(records, i * 4).delay);
  return d;
}

std::vector<int> registersOf(const Bytes& records) {
  std::vector<int> d;
  for (size_t i = 0; i < recordCount(records); ++i) d.push_back(readImfRecord(records, i * 4).registerNumber);
  return d;
}

const Bytes kRecords = recordsOf({{0x20, 0x01, 10}, {0xB0, 0x31, 300}, {0x43, 0x3F, -5}});
// Type-0 data: the records from byte 0, the first one a 00 00 write.
const Bytes kTypeZero = recordsOf({{0, 0, 0}}) + kRecords;

TEST(ImfSongLayout, TagBlockBytes) {
  const Bytes block = songTagBytes({"Theme", "By me"});
  ASSERT_EQ(block.size(), kSongTagBytes);
  EXPECT_EQ(block.substr(0, 2), bytesOf({1, 0}));
  EXPECT_EQ(block.substr(2, 16), Bytes("Theme") + Bytes(11, '\0'));
  EXPECT_EQ(block.substr(18, 64), Bytes("By me") + Bytes(59, '\0'));
  EXPECT_EQ(block.substr(82), "ZOPHIR");
  // Over-long tags are cut to their fields.
  EXPECT_EQ(songTagBytes({std::string(20, 'n'), std::string(70, 'c')}).substr(2, 16), std::string(15, 'n') + '\0');
}

TEST(ImfSongLayout, ParseRecognisesTypeAndTags) {
  const Bytes tags = songTagBytes({"Name", "Comment"});
  struct Case {
    const char* what;
    Bytes data;
    SongType type;
    Bytes records;
    bool tagged;
  };
  const Case cases[] = {
      {"type 0", kTypeZero, SongType::Bare, kTypeZero, false},
      {"length word 0 reads as type 0", withLengthWord({}) + tags, SongType::Bare, withLengthWord({}) + tags, false},
      {"first byte 0 only", bytesOf({0, 1}) + kRecords, SongType::LengthWord, kRecords, false},
      {"exactly 88 after the records", withLengthWord(kRecords) + tags, SongType::LengthWord, kRecords, true},
      {"87 after the records", withLengthWord(kRecords) + tags.substr(0, 87), SongType::LengthWord, kRecords, false},
      {"89 after the records", withLengthWord(kRecords) + tags + "x", SongType::LengthWord, kRecords, false},
      {"length word beyond the data", bytesOf({200, 0}) + kRecords, SongType::LengthWord, kRecords, false},
      {"one byte", bytesOf({5}), SongType::LengthWord, {}, false},
      {"empty", {}, SongType::LengthWord, {}, false},
  };
  for (const Case& c : cases) {
    const ImfSong s = parseSong(c.data);
    EXPECT_EQ(s.songType, c.type) << c.what;
    EXPECT_EQ(s.songRecords, c.records) << c.what;
    EXPECT_EQ(s.songName, c.tagged ? Bytes("Name") + Bytes(11, '\0') : Bytes()) << c.what;
    EXPECT_EQ(s.songComment, c.tagged ? Bytes("Comment") + Bytes(56, '\0') : Bytes()) << c.what;
  }
}

TEST(ImfSongLayout, TagsAreTakenWithoutLookingAtMarkerOrValue) {
  Bytes tail = songTagBytes({"A", "B"});
  tail[0] = 'X';
  tail.replace(82, 6, "??????");
  const ImfSong s = parseSong(withLengthWord(kRecords) + tail);
  EXPECT_EQ(s.songName, Bytes("A") + Bytes(14, '\0'));
}

TEST(ImfSongLayout, StoredAndExportedData) {
  const Bytes tagged = withLengthWord(kRecords) + songTagBytes({"Name", "Comment"});
  EXPECT_EQ(storedSongData(parseSong(tagged)), tagged);
  EXPECT_EQ(exportedSongData(parseSong(tagged)), tagged);
  // Excess bytes that are no tag block are dropped.
  EXPECT_EQ(storedSongData(parseSong(withLengthWord(kRecords) + "xyz")), withLengthWord(kRecords));

  // A type-0 song keeps its type: no length word, stored or exported.
  EXPECT_EQ(storedSongData(parseSong(kTypeZero)), kTypeZero);
  EXPECT_EQ(exportedSongData(parseSong(kTypeZero)), kTypeZero);

  // The store wants both tags; the export a type-1 song with a 15-byte name.
  ImfSong nameOnly{SongType::LengthWord, kRecords, paddedTag("N", 15), {}};
  EXPECT_EQ(storedSongData(nameOnly), withLengthWord(kRecords));
  EXPECT_EQ(exportedSongData(nameOnly), withLengthWord(kRecords) + songTagBytes({"N", ""}));
  // Type 0 carries no tags. Records that do not start with two zero bytes
  // (after a crop, or a type change) get the 00 00 00 00 record in front, so
  // the data reads as type 0 again.
  ImfSong typeZeroWithTags{SongType::Bare, kRecords, paddedTag("N", 15), paddedTag("C", 63)};
  EXPECT_EQ(exportedSongData(typeZeroWithTags), kTypeZero);
  EXPECT_EQ(storedSongData(typeZeroWithTags), kTypeZero);
  EXPECT_EQ(parseSong(storedSongData(typeZeroWithTags)).songType, SongType::Bare);
  EXPECT_EQ(storedSongData({SongType::Bare, {}, {}, {}}), recordsOf({{0, 0, 0}}));
}

TEST(ImfSongLayout, LengthWordLimit) {
  EXPECT_TRUE(fitsLengthWord({SongType::LengthWord, Bytes(65535, '\x20'), {}, {}}));
  EXPECT_FALSE(fitsLengthWord({SongType::LengthWord, Bytes(65536, '\x20'), {}, {}}));
}

TEST(ImfSongTime, TotalTicksAndSeconds) {
  EXPECT_EQ(songTotalTicks(kRecords), 305.0f);  // signed delays
  // A trailing partial record has no delay.
  EXPECT_EQ(songTotalTicks(kRecords + bytesOf({1, 2, 3})), 305.0f);
  EXPECT_EQ(wholeSeconds(33600, 560), 60);
  EXPECT_EQ(wholeSeconds(34159, 560), 60);
  EXPECT_EQ(wholeSeconds(34160, 560), 61);
  EXPECT_EQ(wholeSeconds(-600, 560), -1);
  EXPECT_EQ(tickText(33600), " 33600");
  EXPECT_EQ(tickText(-5), "-5");
  EXPECT_EQ(tickText(9999999), " 9999999");
  EXPECT_EQ(tickText(12345678), " 1.234568E+07");
}

TEST(ImfSongSpeed, ScaledDelays) {
  struct Case {
    double speed;
    std::vector<int> before, after;
  };
  const Case cases[] = {
      {50, {1, 3, 5, 7}, {0, 2, 2, 4}},  // halves go to the even neighbour
      {200, {100, -7}, {200, -14}},
      {100, {32767, -32768}, {32767, -32768}},
      {400, {100}, {0}},                 // the speed is reduced modulo 400
      {450, {100, 3}, {50, 2}},
      {-100, {5, -5}, {-5, 5}},
      {-450, {100}, {-50}},
      {250.5, {1}, {2}},                 // 250.5 rounds to 250: 2.5 -> 2
      {251.5, {2}, {5}},                 // 251.5 rounds to 252: 5.04 -> 5
      {29, {150, 50}, {44, 14}},         // 43.5 -> 44 and 14.5 -> 14 exactly, not in binary fractions
      {0, {123, -4}, {0, 0}},
      {300, {20000, -20000}, {-5536, 5536}},  // 60000 and -60000 stored as their low 16 bits
      {399, {32767}, {-332}},                 // 130740 mod 65536 = 65204, low 16 bits
  };
  for (const Case& c : cases) {
    std::vector<ImfRecord> recs;
    for (size_t i = 0; i < c.before.size(); ++i)
      recs.push_back({static_cast<uint8_t>(0x40 + i), static_cast<uint8_t>(i), static_cast<int16_t>(c.before[i])});
    const Bytes out = changeSongSpeed(recordsOf(recs), c.speed);
    EXPECT_EQ(delaysOf(out), c.after) << "speed " << c.speed;
    for (size_t i = 0; i < recs.size(); ++i) {
      EXPECT_EQ(readImfRecord(out, i * 4).registerNumber, recs[i].registerNumber);
      EXPECT_EQ(readImfRecord(out, i * 4).value, recs[i].value);
    }
  }
}

TEST(ImfSongSpeed, TrailingPartialRecordStays) {
  const Bytes out = changeSongSpeed(recordsOf({{1, 2, 10}}) + bytesOf({9, 8, 7}), 200);
  EXPECT_EQ(out, recordsOf({{1, 2, 20}}) + bytesOf({9, 8, 7}));
}

TEST(ImfSongCrop, TypedBounds) {
  struct Case {
    const char* typed;
    double start, end;  // end with the song 1000000 ticks long
  };
  const Case cases[] = {
      {"1:30", 50400, 50400},
      {"1:30.75", 50820, 91 * 560},  // start keeps the fraction, end rounds to 91 s
      {"1:30.5", 50680, 90 * 560},   // 90.5 s ends at 90 (even)
      {"999", 999 * 560, 999 * 560},
      {"1000", 1000, 1000},
      {"1000.5", 1000, 1000},
      {"1001.5", 1001, 1002},
      {"0.001", 0, 1},               // 0.56 ticks: down for the start, nearest for the end
      {"-0.001", 1, 1},              // down goes to -1, then the sign is dropped
      {"-2", 1120, 1120},
      {"2:", 67200, 67200},
      {":30", 0, 1000000},           // a ":" in the first place is no m:ss form
      {"abc", 0, 1000000},
      {"", 0, 1000000},
      {"0", 0, 1000000},
      {"2 seconds", 1120, 1120},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(cropStartTick(c.typed, 560), c.start) << c.typed;
    EXPECT_EQ(cropEndTick(c.typed, 1000000, 560), c.end) << c.typed;
  }
}

TEST(ImfSongTime, SecondsAtTheGamesTempo) {
  // 49210 ticks: 87 s at the Keen rate, 70 s at Wolfenstein 3-D's, 175 s at
  // Duke Nukem II's; the typed bounds in seconds follow the same rate.
  struct Case {
    int tempo;
    long long seconds;
    double start90s, end2s, startMinutes;  // "90", "2" and "1:30.5" typed
  } cases[] = {
      {560, 87, 50400, 1120, 50680},
      {700, 70, 63000, 1400, 63350},
      {280, 175, 25200, 560, 25340},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(wholeSeconds(49210, c.tempo), c.seconds) << c.tempo;
    EXPECT_EQ(cropStartTick("90", c.tempo), c.start90s) << c.tempo;
    EXPECT_EQ(cropEndTick("2", 1000000, c.tempo), c.end2s) << c.tempo;
    EXPECT_EQ(cropStartTick("1:30.5", c.tempo), c.startMinutes) << c.tempo;
    // Ticks stay ticks whatever the tempo.
    EXPECT_EQ(cropStartTick("1500", c.tempo), 1500) << c.tempo;
  }
}

TEST(ImfSongCrop, EndBeyondTheSongIsItsEnd) {
  EXPECT_EQ(cropEndTick("100", 33600, 560), 33600);
  EXPECT_EQ(cropEndTick("60", 33600, 560), 33600);
  EXPECT_EQ(cropEndTick("59.99", 33600, 560), 33594);
  EXPECT_EQ(cropEndTick("0", -50, 560), -50);
}

TEST(ImfSongCrop, MinutesFormOfTheStartInSinglePrecision) {
  // 1.99999999 is 2 in single precision, so the m:ss start lands on 1120
  // where the plain seconds form stays below it.
  EXPECT_EQ(cropStartTick("0:1.99999999", 560), 1120);
  EXPECT_EQ(cropStartTick("1.99999999", 560), 1119);
  // 3359966400 ticks has no single-precision form; the nearest is ...464.
  EXPECT_EQ(cropStartTick("99999:0", 560), 3359966464.0);
}

// Five records a second apart: notes (B0) and setup writes (40, E0, BD).
const Bytes kSong = recordsOf({
    {0x40, 0x01, 560},  // A = 560
    {0xB0, 0x22, 560},  // 1120
    {0xE0, 0x03, 560},  // 1680
    {0xA0, 0x44, 560},  // 2240
    {0xBD, 0x05, 560},  // 2800
    {0xB0, 0x06, 560},  // 3360
});

TEST(ImfSongCrop, HeadMiddleTail) {
  struct Case {
    const char* what;
    double start, end;
    bool cut;
    std::vector<int> registers, delays;
  };
  const Case cases[] = {
      {"a second from the middle, cut", 1120, 2240, true, {0x40, 0xB0, 0xA0, 0xBD, 0xB0}, {560, 560, 560, 560, 560}},
      {"setup kept with n", 1000, 2800, false, {0x40, 0xB0, 0xE0, 0xBD, 0xB0}, {560, 560, 0, 560, 560}},
      {"notes dropped, setup kept", 500, 3000, false, {0x40, 0xE0, 0xBD, 0xB0}, {560, 0, 560, 560}},
      {"start 0 and end at the end, cut", 0, 3360, true, {}, {}},
      {"start 0 and end at the end, setup kept", 0, 3360, false, {0x40, 0xE0, 0xBD}, {0, 0, 0}},
      {"from the start", 0, 1700, true, {0xE0, 0xA0, 0xBD, 0xB0}, {560, 560, 560, 560}},
      {"to the end", 1680, 3360, false, {0x40, 0xB0, 0xE0, 0xBD}, {560, 560, 560, 0}},
      {"start past the last record", 4000, 5000, true, {0x40, 0xB0, 0xE0, 0xA0, 0xBD, 0xB0}, {560, 560, 560, 560, 560, 560}},
      {"both bounds inside one delay", 600, 700, true, {0x40, 0xB0, 0xE0, 0xA0, 0xBD, 0xB0}, {560, 560, 560, 560, 560, 560}},
      {"both bounds inside the first delay", 100, 200, true, {0x40, 0xB0, 0xE0, 0xA0, 0xBD, 0xB0}, {560, 560, 560, 560, 560, 560}},
  };
  for (const Case& c : cases) {
    const Bytes out = cropSong(kSong, c.start, c.end, c.cut);
    EXPECT_EQ(registersOf(out), c.registers) << c.what;
    EXPECT_EQ(delaysOf(out), c.delays) << c.what;
    EXPECT_EQ(out.size() % 4, 0u) << c.what;
  }
  // The kept setup records also keep their values.
  EXPECT_EQ(cropSong(kSong, 0, 3360, false), recordsOf({{0x40, 0x01, 0}, {0xE0, 0x03, 0}, {0xBD, 0x05, 0}}));
}

TEST(ImfSongCrop, NoteRegisterRangeBounds) {
  const Bytes song = recordsOf({{0x10, 0, 1}, {159, 1, 1}, {160, 2, 1}, {185, 3, 1}, {186, 4, 1}, {0x10, 5, 1}});
  // Head: record 0; the end reaches the song's end, so records 1..5 are the middle.
  const Bytes out = cropSong(song, 1, 6, false);
  EXPECT_EQ(registersOf(out), (std::vector<int>{0x10, 159, 186, 0x10}));
  EXPECT_EQ(delaysOf(out), (std::vector<int>{1, 0, 0, 0}));
}

TEST(ImfSongCrop, TrailingPartialRecordStays) {
  const Bytes partial = bytesOf({0xAA, 0xBB});
  EXPECT_EQ(cropSong(kSong + partial, 0, 3360, true), partial);
  EXPECT_EQ(cropSong(kSong + partial, 4000, 5000, true), kSong + partial);
}

TEST(ImfSongLayout, EveryTruncationStaysInsideTheData) {
  const Bytes song = withLengthWord(kSong + bytesOf({1, 2})) + songTagBytes({"N", "C"});
  for (size_t n = 0; n <= song.size(); ++n) {
    const Bytes data = song.substr(0, n);
    const ImfSong s = parseSong(data);
    EXPECT_LE(s.songRecords.size(), n) << n;
    EXPECT_EQ(changeSongSpeed(s.songRecords, 150).size(), s.songRecords.size()) << n;
    EXPECT_LE(cropSong(s.songRecords, 600, 2000, false).size(), s.songRecords.size()) << n;
    EXPECT_LE(storedSongData(s).size(), std::max<size_t>(n, 2)) << n;
  }
}

}  // namespace

TEST(ExportTag, AddedWhereNothingFollowsTheRecordsAndTakenOffOnImport) {
  const Bytes records = bytesOf({0xB0, 0x31, 28, 0, 0xB0, 0x11, 28, 0});
  const Bytes typed = bytesOf({8, 0}) + records;
  const Bytes tag = "\x1A" "Calm" + Bytes(2, '\0') + kExportTagRemark + Bytes(1, '\0');
  const struct {
    const char* what;
    Bytes data, exported;
  } cases[] = {
      {"length word, nothing after", typed, typed + tag},
      {"a tag block after", typed + Bytes(88, 'x'), typed + Bytes(88, 'x')},
      {"type 0", Bytes(4, '\0') + records, Bytes(4, '\0') + records},
      {"a length word beyond the data", bytesOf({9, 0}) + records, bytesOf({9, 0}) + records},
      {"empty", Bytes(), Bytes()},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(playableSongFile(c.data, "Calm"), c.exported) << c.what;
    EXPECT_EQ(songWithoutExportTag(c.exported), c.data) << c.what;
  }
  // Another footer, or ours with other bytes, stays.
  const Bytes other = typed + "\x1A" "Calm" + Bytes(3, '\0');
  EXPECT_EQ(songWithoutExportTag(other), other);
  EXPECT_EQ(songWithoutExportTag(typed + tag + "!"), typed + tag + "!");
}
