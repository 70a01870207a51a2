// DOSBox captures (DRO), VGM files and SBI instruments: written byte for
// byte, read back to the same writes, and a capture imported as a song or an
// AdLib sound.
#include <gtest/gtest.h>

#include <cmath>

#include "audio/song_render.h"
#include "audio/sound_render.h"
#include "exchange/capture_export.h"
#include "exchange/capture_import.h"
#include "exchange/capture_reader.h"
#include "exchange/dro_file.h"
#include "exchange/sbi_file.h"
#include "exchange/vgm_file.h"
#include "music/song_bytes.h"
#include "support/program_run.h"

namespace {

// One write of a capture the test builds: after waiting `ms`, register
// `reg` (256 and up: the second bank) gets `value`.
struct Step {
  // The wait comes before the write, the reverse of the song records in these tests, whose delay
  // follows their write.
  uint32_t ms;
  int reg;
  int value;
};

// A version 2.0 capture as DOSBox writes one: its own delay codes, the
// codemap in the order of first use; delays as short (up to 256 ms) and long
// (multiples of 256 ms) pairs.
Bytes droOf(const std::vector<Step>& steps, int hardware = 0) {
  // Codes 0 to 0x6F are left for the codemap, so a capture built here can name 112 different
  // registers before a write would read as a delay. The tests stay well below that.
  const uint8_t shortCode = 0x70, longCode = 0x71;
  Bytes codemap, pairs;
  uint32_t pairCount = 0, total = 0;
  for (const Step& s : steps) {
    for (uint32_t ms = s.ms; ms > 0;) {
      if (ms >= 256) {
        // 70000 ms shows the splitting: 70000 / 256 = 273 is capped at 256, a pair of value 255
        // for 65536 ms; the 4464 left give 17 * 256 = 4352 ms, value 16; the last 112 ms become a
        // short pair of value 111. The stored value is one less than the count, so a byte reaches
        // 256.
        const uint32_t n = std::min<uint32_t>(ms / 256, 256);
        pairs += std::string{static_cast<char>(longCode), static_cast<char>(n - 1)};
        ms -= n * 256;
      } else {
        pairs += std::string{static_cast<char>(shortCode), static_cast<char>(ms - 1)};
        ms = 0;
      }
      // The header counts pairs and not bytes, and a delay is a pair just as a write is.
      ++pairCount;
    }
    total += s.ms;
    const char reg = static_cast<char>(s.reg & 0xFF);
    // Only the low eight bits are looked up, so both banks share an entry: 0x1B0 takes the code of
    // 0xB0 and differs by the top bit set below.
    size_t code = codemap.find(reg);
    if (code == std::string::npos) {
      code = codemap.size();
      codemap.push_back(reg);
    }
    pairs += std::string{static_cast<char>(code | (s.reg > 0xFF ? 0x80 : 0)), static_cast<char>(s.value)};
    ++pairCount;
  }
  // The length is given because the text holds zero bytes, and a plain C string would end at the
  // first of them.
  Bytes out("DBRAWOPL\x02\0\0\0", 12);
  appendU32(out, pairCount);
  appendU32(out, total);
  // After 12 bytes of signature and version and two 32-bit counts, these six bytes stand at
  // offsets 20 to 25, and the codemap begins at 26. DamagedCapturesGiveTheirCause changes bytes by
  // these offsets, so the layout must stay.
  out += std::string{static_cast<char>(hardware),      0, 0, static_cast<char>(shortCode), static_cast<char>(longCode),
                     static_cast<char>(codemap.size())};
  return out + codemap + pairs;
}

// The instrument of voice v with the carrier's multiplier 2, as a capture sets it up.
std::vector<Step> voiceSetup(int v) {
  // Operator registers run in groups of three voices, eight apart, with the carrier three above
  // its modulator: voice 4 gives m = 1 + 8 = 9 and a carrier at 12. This holds for voices 0 to 8.
  const int m = v % 3 + 8 * (v / 3);
  return {{0, 0x20 + m, 0x01}, {0, 0x23 + m, 0x02}, {0, 0x40 + m, 0x10}, {0, 0x43 + m, 0x00}, {0, 0x60 + m, 0xF4},
          {0, 0x63 + m, 0xF4}, {0, 0x80 + m, 0x55}, {0, 0x83 + m, 0x55}, {0, 0xC0 + v, 0x00}};
}

// F-number and block of a note (MIDI key) on a carrier of multiplier 2.
std::pair<int, int> fnumberOf(int key) {
  // Halved, because the carrier's multiplier of 2 doubles the frequency the F-number asks for.
  const double hz = 440.0 * std::pow(2.0, (key - 69) / 12.0) / 2;
  for (int block = 0; block < 8; ++block) {
    // The first block whose number fits in ten bits is the lowest one, which keeps the F-number
    // large and its rounding small. Key 69: 220 Hz gives 4640, 2320 and 1160 in blocks 0 to 2,
    // then 580 in block 3, so the result is {580, 3}.
    const int f = static_cast<int>(std::lround(hz * std::pow(2.0, 20 - block) / 49716.0));
    if (f < 1024) return {f, block};
  }
  // A key too high even for block 7 gets the highest pitch the two registers can hold.
  return {1023, 7};
}

void addNote(std::vector<Step>& steps, uint32_t waitMs, int voice, int key) {
  const auto [f, block] = fnumberOf(key);
  steps.push_back({waitMs, 0xA0 + voice, f & 0xFF});
  // The low eight bits go first, so the pitch is complete when bit 0x20 starts the note. Key 69,
  // {580, 3}, writes 0x44 and then 0x20 | 0x0C | 0x02 = 0x2E.
  steps.push_back({0, 0xB0 + voice, 0x20 | (block << 2) | (f >> 8)});
}

// Signed distance from the key: 0 at its pitch, 12 an octave above. On this scale one tolerance
// suits low and high notes alike.
double semitones(double hz, int key) { return 12 * std::log2(hz / (440.0 * std::pow(2.0, (key - 69) / 12.0))); }

TEST(DroImport, AScaleAndAChordKeepTheirPitchesAndTimes) {
  // A scale on voice 0 with short and long waits, then a chord on voices 1-3.
  std::vector<Step> steps = voiceSetup(0);
  for (int v = 1; v <= 3; ++v)
    for (const Step& s : voiceSetup(v)) steps.push_back(s);
  const int scale[] = {60, 62, 64, 65, 67, 69, 71, 72};
  // 5, 250, 1 and 3 need one short pair in droOf, 256 one long pair, 700 and 1500 a long and a
  // short one, and 70000 two long ones and a short one.
  const uint32_t waits[] = {5, 250, 1, 256, 700, 3, 1500, 70000};
  std::vector<std::tuple<uint32_t, int, int>> expected;  // ms, voice, key
  uint32_t now = 0;
  for (int i = 0; i < 8; ++i) {
    addNote(steps, waits[i], 0, scale[i]);
    // Times are kept from the start and not from note to note: the first key-on is at 5 ms, its
    // key-off at 105, the second key-on at 355.
    now += waits[i];
    expected.push_back({now, 0, scale[i]});
    steps.push_back({100, 0xB0, 0});
    now += 100;
  }
  const int chord[] = {57, 61, 64};
  for (int v = 1; v <= 3; ++v) {
    // Only the first note of the chord waits, so the three key-ons share one time and must come
    // back in the order they were written.
    addNote(steps, v == 1 ? 333 : 0, v, chord[v - 1]);
    if (v == 1) now += 333;
    expected.push_back({now, v, chord[v - 1]});
  }
  steps.push_back({2000, 0xB1, 0});
  const Result<DroCapture, DroFault> capture = readDroFile(droOf(steps));
  ASSERT_TRUE(capture.ok()) << capture.error().text;
  for (int rate : {560, 700, 280}) {
    SCOPED_TRACE(rate);
    CaptureImportOptions options;
    options.ticksPerSecond = rate;
    const CaptureSong song = convertCaptureToSong(capture.value().writes, options);
    EXPECT_EQ(song.summary.voices, 4);
    EXPECT_EQ(song.summary.secondBank, 0u);
    const std::vector<KeyOn> keys = keyOnsOf(song.songRecords);
    ASSERT_EQ(keys.size(), expected.size());
    for (size_t i = 0; i < keys.size(); ++i) {
      const auto [ms, voice, key] = expected[i];
      EXPECT_EQ(keys[i].voice, voice) << i;
      // Rounding to a whole F-number between 512 and 1023 errs by about 0.017 semitones at most,
      // so 0.1 allows for that and still catches a neighbouring key.
      EXPECT_LT(std::abs(semitones(keys[i].hz, key)), 0.1) << i;
      // The second key-on, at 355 ms, falls on tick 198.8 at 560 ticks a second; a whole tick can
      // only come near it.
      EXPECT_LE(std::abs(static_cast<double>(keys[i].tick) - ms * rate / 1000.0), 1.0) << i;
    }
    // The song lasts as long as the capture.
    EXPECT_LE(std::abs(static_cast<double>(songTicks(song.songRecords)) - (now + 2000) * rate / 1000.0), 1.0);
  }
}

TEST(DroImport, FiveMinutesDoNotDrift) {
  // A key-on or key-off every 37 ms: 0.37 ticks of rounding each at 700, which
  // would add up to minutes if it were carried from delay to delay.
  std::vector<Step> steps = voiceSetup(0);
  steps.push_back({0, 0xA0, 0x80});
  uint32_t now = 0;
  while (now < 300000) {
    // The list holds ten steps before the loop, so the first value is 0x11, a key-off, and each
    // push flips the parity. The two values differ only in the key-on bit 0x20.
    steps.push_back({37, 0xB0, (steps.size() % 2) ? 0x31 : 0x11});
    now += 37;
  }
  const Result<DroCapture, DroFault> capture = readDroFile(droOf(steps));
  ASSERT_TRUE(capture.ok());
  for (int rate : {560, 700}) {
    CaptureImportOptions options;
    options.ticksPerSecond = rate;
    const CaptureSong song = convertCaptureToSong(capture.value().writes, options);
    // A song cut to fit would end early, and the sums below would then say nothing about the whole
    // five minutes.
    ASSERT_FALSE(song.summary.cutToFit);
    uint64_t tick = 0, ms = 0;
    size_t i = 0;
    double worst = 0;
    for (; i < recordCount(song.songRecords); ++i) {
      const ImfRecord r = readImfRecord(song.songRecords, i * kImfRecordBytes);
      if (r.registerNumber == 0xB0) {
        ms += 37;
        // The tick is compared before this record's own delay is added, because a delay follows
        // its write. 37 ms are 20.72 ticks at 560, so no one delay fits: the delays have to vary
        // for their sum to stay within a tick of the true time.
        worst = std::max(worst, std::abs(static_cast<double>(tick) - ms * rate / 1000.0));
      }
      // The field is signed, but the delay counts up to 65535.
      tick += static_cast<uint16_t>(r.delay);
    }
    EXPECT_LE(worst, 1.0) << rate;
    // 8109 key writes of 37 ms make 300033 ms. One fewer would make 299996 and fail, so this also
    // shows that none was lost.
    EXPECT_GE(ms, 300000u);
  }
}

TEST(DroFile, ASongReadsBackToTheSameWritesAndTicks) {
  // Delays of 0, 1, a long one and one beyond 256 ms; a register written
  // twice; a closing wait.
  const Bytes records = recordsOf({{0x20, 0x21, 0},
                                   {0x40, 0x10, 0},
                                   {0xA0, 0x98, 1},
                                   {0xB0, 0x31, 150},
                                   {0xB0, 0x11, 3},
                                   {0xA0, 0x57, 2000},
                                   {0xB0, 0x32, 32767},
                                   {0xB0, 0x12, 9}});
  for (int tempo : {560, 700, 280}) {
    SCOPED_TRACE(tempo);
    const std::optional<OplWrites> writes = songWrites(withLengthWord(records), tempo);
    ASSERT_TRUE(writes);
    const Result<Bytes, DroFault> dro = writeDroFile(*writes);
    ASSERT_TRUE(dro.ok());
    const Result<DroCapture, DroFault> back = readDroFile(dro.value());
    ASSERT_TRUE(back.ok()) << back.error().text;
    // The game's waveform select first, then every record at its millisecond.
    const std::vector<OplWrite>& w = back.value().writes.writes;
    ASSERT_EQ(w.size(), recordCount(records) + 1);
    EXPECT_EQ(w[0].reg, 0x01);
    EXPECT_EQ(w[0].value, 0x20);
    for (size_t i = 0; i < w.size(); ++i) {
      // A capture read back counts in milliseconds whatever the song's tempo was, so the ticks are
      // converted before they are compared.
      EXPECT_EQ(w[i].at, millisecondsOf(writes->writes[i].at, tempo)) << i;
      EXPECT_EQ(w[i].reg, writes->writes[i].reg) << i;
      EXPECT_EQ(w[i].value, writes->writes[i].value) << i;
    }
    // The delay of 9 after the last record counts too: 34930 ticks are 62375 ms at 560 and 49900
    // ms at 700.
    EXPECT_EQ(back.value().writes.length, millisecondsOf(songTicks(records), tempo));
    // And imported at the same tempo, the records themselves.
    CaptureImportOptions options;
    options.ticksPerSecond = tempo;
    // The way through milliseconds can be undone because a tick lasts 1.43 ms even at 700, so two
    // ticks do not fall on the same millisecond. The waveform select at the start must be left out
    // by the import, or there would be one record too many.
    EXPECT_TRUE(convertCaptureToSong(back.value().writes, options).songRecords == records);
  }
}

TEST(DroFile, TheBytesOfAShortCapture) {
  OplWrites writes;
  // At 1000 a second, ticks and milliseconds are the same, so the delays below can be checked by
  // hand.
  writes.perSecond = 1000;
  writes.writes = {{0, 0xA0, 0x44}, {0, 0xB0, 0x31}, {300, 0xB0, 0x11}, {300, 0x05, 0x01, true}};
  writes.length = 301;
  const Result<Bytes, DroFault> dro = writeDroFile(writes);
  ASSERT_TRUE(dro.ok());
  // Seven pairs: four writes, two delays that make 300 ms and one for the last millisecond. The
  // delay codes 3 and 4 come right after the three codemap entries. A delay is stored less one, so
  // 4, 0 is 256 ms and 3, 43 is 44 ms. 0x82 is code 2 with the second bank's bit, and 0x2D, 1 is
  // 45 + 256 = 301.
  EXPECT_EQ(dro.value(), Bytes("DBRAWOPL\x02\0\0\0", 12) +
                             bytesOf({7,    0,    0,    0,    0x2D, 1, 0, 0,  // pairs, ms
                                      2,    0,    0,    3,    4,    3,  // OPL3, format, compression, delays, codemap
                                      0xA0, 0xB0, 0x05,                 // the codemap
                                      0,    0x44, 1,    0x31,           // the writes at 0 ms
                                      4,    0,    3,    43,             // 256 ms, then 44 ms
                                      1,    0x11, 0x82, 0x01,           // the key-off, the second bank's write
                                      3,    0}));                       // the last millisecond
}

TEST(DroFile, TheOlderLayoutIsReadToo) {
  // Version 0.1: 32-bit hardware field, 00 nn and 01 nnnn delays, the chip
  // switches, the escape for registers 00-04.
  const Bytes data = bytesOf(
      {0xA0, 0x44, 0x00, 9, 0xB0, 0x31, 0x01, 0xE7, 0x03, 0x03, 0x05, 0x01, 0x02, 0x04, 0x01, 0x20, 0xB0, 0x11});
  Bytes file("DBRAWOPL\0\0\x01\0", 12);
  // This layout puts the milliseconds first and then the size of the data in bytes, where version
  // 2.0 has the number of pairs first and then the milliseconds.
  appendU32(file, 1010);
  appendU32(file, static_cast<uint32_t>(data.size()));
  appendU32(file, 1);  // OPL3
  const Result<DroCapture, DroFault> read = readDroFile(file + data);
  ASSERT_TRUE(read.ok()) << read.error().text;
  EXPECT_EQ(read.value().hardware, DroHardware::Opl3);
  const std::vector<OplWrite>& w = read.value().writes.writes;
  ASSERT_EQ(w.size(), 5u);
  // The data traced: 00 09 waits 9 + 1 = 10 ms; 01 E7 03 waits 0x03E7 + 1 = 1000 ms, up to 1010;
  // 03 turns to the second bank for 05 01, and 02 back to the first. 04 then marks 01 20 as a
  // write to register 0x01, which would otherwise read as a delay.
  const struct {
    uint64_t at;
    int reg, value;
    bool high;
  } expected[] = {{0, 0xA0, 0x44, false},
                  {10, 0xB0, 0x31, false},
                  {1010, 0x05, 0x01, true},
                  {1010, 0x01, 0x20, false},
                  {1010, 0xB0, 0x11, false}};
  for (size_t i = 0; i < 5; ++i) {
    EXPECT_EQ(w[i].at, expected[i].at) << i;
    EXPECT_EQ(w[i].reg, expected[i].reg) << i;
    EXPECT_EQ(w[i].value, expected[i].value) << i;
    EXPECT_EQ(w[i].secondBank, expected[i].high) << i;
  }
  // The earliest files: a one-byte hardware field and the data right after it.
  Bytes early("DBRAWOPL\0\0\x01\0", 12);
  appendU32(early, 0);
  appendU32(early, 2);
  // Hardware 0 takes one byte, and the two bytes counted as data follow it. They must come out as
  // a write and not be taken for the rest of a four-byte hardware field.
  early += bytesOf({0, 0xB0, 0x31});
  const Result<DroCapture, DroFault> e = readDroFile(early);
  ASSERT_TRUE(e.ok()) << e.error().text;
  ASSERT_EQ(e.value().writes.writes.size(), 1u);
  EXPECT_EQ(e.value().writes.writes[0].reg, 0xB0);
}

TEST(DroImport, TheSecondBankIsDroppedAndCounted) {
  std::vector<Step> steps = voiceSetup(0);
  steps.push_back({0, 0x105, 0x01});  // OPL3 mode
  addNote(steps, 10, 0, 60);
  steps.push_back({0, 0x1A0, 0x44});
  steps.push_back({0, 0x1B0, 0x31});
  steps.push_back({0, 0x01, 0x20});  // what the game keeps: left out
  steps.push_back({0, 0x04, 0x80});  // the timers: left out
  steps.push_back({0, 0x02, 0xFF});
  steps.push_back({500, 0xB0, 0x00});
  const Result<DroCapture, DroFault> capture = readDroFile(droOf(steps, 2));
  ASSERT_TRUE(capture.ok());
  const CaptureSong song = convertCaptureToSong(capture.value().writes, {});
  // The writes to 0x105, 0x1A0 and 0x1B0. The switch to OPL3 mode counts like the others.
  EXPECT_EQ(song.summary.secondBank, 3u);
  // The note's two writes and its key-off join the nine of the setup. Registers 0x01, 0x02 and
  // 0x04 are in neither count.
  EXPECT_EQ(song.summary.writes, voiceSetup(0).size() + 3);
  EXPECT_EQ(recordCount(song.songRecords), voiceSetup(0).size() + 3);
  // The capture lasts 10 + 500 = 510 ms, shown with one decimal.
  EXPECT_EQ(captureSummaryText(song.summary), "DRO: 12 writes on 1 voice, 0.5 seconds, 3 to the second bank dropped.");
}

TEST(DroFile, DamagedCapturesGiveTheirCause) {
  // Two writes and a delay are three pairs on a single codemap entry: 26 bytes of header, 1 of
  // codemap and 6 of pairs, 33 in all.
  const Bytes good = droOf({{0, 0xB0, 0x31}, {10, 0xB0, 0x11}});
  const auto with = [&](size_t at, int value) {
    Bytes b = good;
    b[at] = static_cast<char>(value);
    return b;
  };
  Bytes old01("DBRAWOPL\0\0\x01\0", 12);
  appendU32(old01, 0);
  // Three bytes of data are promised. Two of them fail the count; 0xB0, 0x31, 0x01 satisfy it and
  // fail only later, when the long delay 0x01 finds no value after it.
  appendU32(old01, 3);
  appendU32(old01, 0);
  // A codemap of 200 exceeds both the limit and the file, and the limit is what gets reported; 100
  // is allowed but runs past the 33 bytes. Without its last byte the file still holds two whole
  // pairs of three. The text numbers pairs from 0, so write 2 is the third.
  const struct {
    const char* what;
    Bytes file;
    DroFaultKind kind;
    const char* text;
  } cases[] = {
      {"another file", "RIFF....WAVE", DroFaultKind::NotDro,
       "This is not a DOSBox capture (DRO file): it does not start with DBRAWOPL."},
      {"another version", with(8, 3), DroFaultKind::UnknownVersion,
       "This DRO file is of version 3.0; versions 2.0 and 0.1 are read."},
      {"a header cut short", good.substr(0, 20), DroFaultKind::Damaged, "The DRO file ends inside its header."},
      {"an unknown chip", with(20, 7), DroFaultKind::Damaged, "The DRO file names an unknown kind of chip (7)."},
      {"compressed data", with(22, 1), DroFaultKind::Unsupported,
       "The DRO file uses a data format or compression other than DOSBox's own (format 0, compression 1)."},
      {"a codemap too long", with(25, 200), DroFaultKind::Damaged,
       "The DRO file's codemap of 200 registers is longer than 128."},
      {"a codemap beyond the end", with(25, 100), DroFaultKind::Damaged, "The DRO file ends inside its codemap."},
      {"pairs cut short", good.substr(0, good.size() - 1), DroFaultKind::Damaged,
       "The DRO file is cut short: its header counts 3 register writes and delays, the file holds 2."},
      {"a code beyond the codemap", with(good.size() - 2, 5), DroFaultKind::Damaged,
       "The DRO file's write 2 uses code 5, beyond its codemap of 1 registers."},
      {"old data cut short", old01 + bytesOf({0xB0, 0x31}), DroFaultKind::Damaged,
       "The DRO file is cut short: its header counts 3 bytes of data, the file holds 2."},
      {"old data ending inside a delay", old01 + bytesOf({0xB0, 0x31, 0x01}), DroFaultKind::Damaged,
       "The DRO file's data ends inside a command."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const Result<DroCapture, DroFault> read = readDroFile(c.file);
    ASSERT_FALSE(read.ok());
    EXPECT_EQ(read.error().kind, c.kind);
    EXPECT_EQ(read.error().text, c.text);
  }
  // The unchanged capture is read, so the failures above come from what was changed and not from
  // the capture itself.
  ASSERT_TRUE(readDroFile(good).ok());
}

TEST(DroFile, MoreRegistersThanTheCodemapNamesAreRefused) {
  OplWrites writes;
  // Seven bits give 128 codes, and the two delays take two of them, which leaves 126 for
  // registers. 0 to 126 are 127 registers, one too many; the pop_back below brings the list to the
  // limit exactly.
  for (int r = 0; r < 127; ++r) writes.writes.push_back({0, static_cast<uint8_t>(r), 0});
  const Result<Bytes, DroFault> dro = writeDroFile(writes);
  ASSERT_FALSE(dro.ok());
  EXPECT_EQ(dro.error().text, "The sound writes more than 126 different registers, more than a DRO file can name.");
  writes.writes.pop_back();
  EXPECT_TRUE(writeDroFile(writes).ok());
}

TEST(CaptureExport, SoundsTooLongForTheCountsAreRefused) {
  // 50 days: beyond DRO's 32-bit milliseconds and VGM's 32-bit samples; 27
  // hours fit the first and not the second.
  OplWrites writes;
  writes.perSecond = 1000;
  writes.writes = {{0, 0xB0, 0x31}};
  // 4,320,000,000 ms, just above the 4,294,967,295 that 32 bits hold. The ull keeps the product
  // itself from overflowing an int.
  writes.length = 50ull * 24 * 3600 * 1000;
  const Result<Bytes, std::string> dro = captureFile(writes, CaptureFormat::Dro, "", "");
  ASSERT_FALSE(dro.ok());
  EXPECT_EQ(dro.error(), "The sound lasts longer than a DRO file can count (49 days).");
  // 28 hours are 100,800,000 ms, but 4,445,280,000 samples at 44100 a second, too many for 32
  // bits. The 26 hours below make 4,127,760,000 and fit.
  writes.length = 28ull * 3600 * 1000;
  EXPECT_TRUE(captureFile(writes, CaptureFormat::Dro, "", "").ok());
  const Result<Bytes, std::string> vgm = captureFile(writes, CaptureFormat::Vgm, "", "");
  ASSERT_FALSE(vgm.ok());
  EXPECT_EQ(vgm.error(), "The sound lasts longer than a VGM file can count (27 hours).");
  writes.length = 26ull * 3600 * 1000;
  EXPECT_TRUE(captureFile(writes, CaptureFormat::Vgm, "", "").ok());
}

TEST(VgmFile, ASongsWritesComeAtTheirSamples) {
  const Bytes records = recordsOf({{0x20, 0x21, 0},
                                   {0xA0, 0x98, 1},
                                   {0xB0, 0x31, 150},
                                   {0xB0, 0x11, 3},
                                   {0xA0, 0x57, static_cast<int16_t>(40000)},
                                   {0xB0, 0x32, 7},
                                   {0xB0, 0x12, 9}});
  for (int tempo : {560, 700, 280}) {
    SCOPED_TRACE(tempo);
    const std::optional<OplWrites> writes = songWrites(withLengthWord(records), tempo);
    VgmTags tags;
    tags.track = "SHADOWS";
    tags.game = "KEEN4E";
    const VgmRead vgm = readVgm(writeVgmFile(*writes, tags));
    ASSERT_TRUE(vgm.ok) << vgm.problem;
    EXPECT_EQ(vgm.version, 0x151u);
    EXPECT_EQ(vgm.clock, 3579545u);
    EXPECT_EQ(vgm.loopOffset, 0u);
    const std::vector<OplWrite>& w = vgm.writes.writes;
    ASSERT_EQ(w.size(), recordCount(records) + 1);
    EXPECT_EQ(w[0].reg, 0x01);
    EXPECT_EQ(w[0].value, 0x20);
    uint64_t tick = 0;
    for (size_t i = 1; i < w.size(); ++i) {
      // The first write is the waveform select, which has no record, so write i belongs to record
      // i - 1.
      const ImfRecord r = readImfRecord(records, (i - 1) * kImfRecordBytes);
      EXPECT_EQ(w[i].reg, r.registerNumber);
      EXPECT_EQ(w[i].value, r.value);
      // A tick is 78.75 samples at 560 and 63 at 700. Comparing with the sum from the start, and
      // not gap by gap, catches rounding that piles up.
      EXPECT_LE(std::abs(static_cast<double>(w[i].at) - tick * 44100.0 / tempo), 1.0) << i;
      // 40000 does not fit a signed 16-bit field and comes back as -25536; without the cast the
      // time would run backwards.
      tick += static_cast<uint16_t>(r.delay);
    }
    // The count in the header has to agree with the place the waits lead to, the closing delay of
    // 9 ticks included.
    EXPECT_EQ(vgm.totalSamples, vgm.endSample);
    EXPECT_LE(std::abs(vgm.totalSamples - tick * 44100.0 / tempo), 1.0);
    // The tag's names stand in pairs, English and then Japanese, which is why the track is at 0
    // and the game at 2.
    ASSERT_EQ(vgm.gd3.size(), 11u);
    EXPECT_EQ(vgm.gd3[0], "SHADOWS");
    EXPECT_EQ(vgm.gd3[2], "KEEN4E");
    EXPECT_EQ(vgm.gd3[9], "Ombrelix");
  }
}

TEST(VgmFile, TheHeaderOfAnEmptySound) {
  OplWrites writes;
  writes.perSecond = 140;
  writes.length = 1;
  const Bytes f = writeVgmFile(writes, {});
  // 0x80 header bytes, a wait of 315 samples and the end, the tag.
  ASSERT_GE(f.size(), 0x80u + 4);
  // 44100 / 140 = 315 = 0x013B, low byte first after the wait command 0x61; 0x66 ends the data.
  EXPECT_EQ(f.substr(0x80, 4), bytesOf({0x61, 0x3B, 0x01, 0x66}));
  EXPECT_EQ(readU32(f, 4), f.size() - 4);
  // Offsets in this header count from their own field, so the field's place is added back. The tag
  // begins at 0x84, right after the four bytes of data.
  EXPECT_EQ(readU32(f, 0x14) + 0x14, 0x84u);
  EXPECT_EQ(readU32(f, 0x34) + 0x34, 0x80u);
  EXPECT_EQ(readU32(f, 0x18), 315u);
  // The loop starts behind the signature, the file length and the version. It passes over the tag
  // offset, the sample count, the data offset and the clock of the one chip in use; the other
  // clocks must be zero, which tells a player that those chips are absent.
  for (size_t at = 0x0C; at < 0x80; at += 4)
    if (at != 0x14 && at != 0x18 && at != 0x34 && at != 0x50) {
      EXPECT_EQ(readU32(f, at), 0u) << at;
    }
}

TEST(CaptureImport, AnAdLibSoundComesBackAsItsNotesAndInstrument) {
  // The game writes feedback/connection as 0, so only such instruments come
  // back whole; voice and mode are not written at all.
  const Bytes instrument = bytesOf({0x21, 0x31, 0x1A, 0x05, 0xF0, 0xF4, 0x0F, 0x2F, 0x01, 0x02, 0, 0, 0, 0, 0, 0});
  const Bytes notes = bytesOf({0x80, 0x80, 0x90, 0, 0, 0xA0, 0xA0, 0xA0, 0xB0, 0});
  const AdLibSound sound{instrument, 5, notes};
  const Result<Bytes, DroFault> dro = writeDroFile(adLibSoundWrites(sound));
  ASSERT_TRUE(dro.ok());
  const Result<DroCapture, DroFault> back = readDroFile(dro.value());
  ASSERT_TRUE(back.ok());
  const std::optional<CapturedSound> captured = captureAsAdLibSound(back.value().writes);
  ASSERT_TRUE(captured);
  // The 5 given beside the instrument comes back as its 17th byte.
  EXPECT_EQ(captured->instrument, instrument + Bytes(1, '\x05'));
  // The data comes back with one more 0 at its end than went in.
  EXPECT_EQ(captured->data, notes + Bytes(1, '\0'));
  EXPECT_EQ(captured->summary.voices, 1);

  // Two voices, or more than ten seconds, are a song.
  OplWrites two = back.value().writes;
  // One key-on on voice 1, at the very end, is enough to make it two voices.
  two.writes.push_back({two.length, 0xB1, 0x31});
  EXPECT_FALSE(captureAsAdLibSound(two));
  const AdLibSound longSound{instrument, 5, Bytes(1500, '\x80')};
  EXPECT_FALSE(captureAsAdLibSound(adLibSoundWrites(longSound)));
  // 1400 bytes still pass as ten seconds, where the 1500 above do not.
  EXPECT_TRUE(captureAsAdLibSound(adLibSoundWrites({instrument, 5, Bytes(1400, '\x80')})));
}

TEST(SbiFile, TheGamesInstrumentInSbisOrder) {
  Bytes instrument;
  // Seventeen different values, 0x10 to 0x20, so a swapped or shifted byte would show.
  for (int i = 0; i < 17; ++i) instrument.push_back(static_cast<char>(0x10 + i));
  const Bytes file = writeSbiFile(instrument, "JUMP");
  Bytes expected(
      "SBI\x1A"
      "JUMP",
      8);
  // The name's field is 32 bytes: four letters and 28 zeros. The instrument therefore begins at 4
  // + 32 = 36.
  expected += Bytes(28, '\0');
  // The 17th byte has no place in the file, which ends after 16 at 52 bytes.
  expected += instrument.substr(0, 16);
  EXPECT_EQ(file, expected);
  const Result<SbiInstrument, std::string> back = readSbiFile(file);
  ASSERT_TRUE(back.ok());
  EXPECT_EQ(back.value().name, "JUMP");
  EXPECT_EQ(back.value().instrument, instrument.substr(0, 16));
  // A name longer than 31 characters is cut and stays zero-terminated.
  const Bytes longName = writeSbiFile(instrument, std::string(40, 'N'));
  // The last byte of the field must stay zero, or a reader that looks for the end of the name
  // would run on into the instrument.
  EXPECT_EQ(longName.substr(4, 32), std::string(31, 'N') + Bytes(1, '\0'));
}

TEST(SbiFile, OtherToolsFilesAndDamagedOnes) {
  const Bytes file = writeSbiFile(bytesOf({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}), "X");
  Bytes juce = file;
  juce[3] = '\x1D';
  // Eleven register bytes after the 36 of signature and name make 47, the least that is read;
  // missing bytes after those become zeros, and bytes beyond 52 are ignored. The empty file is
  // reported as having no signature, not as cut short, so the signature is checked before the
  // length.
  const struct {
    const char* what;
    Bytes file;
    const char* error;  // empty: read
    Bytes instrument;
  } cases[] = {
      {"a 52-byte file", file, "", file.substr(36)},
      {"the 1D signature", juce, "", file.substr(36)},
      {"a 51-byte file", file.substr(0, 51), "", file.substr(36, 15) + Bytes(1, '\0')},
      {"only the register bytes", file.substr(0, 47), "", file.substr(36, 11) + Bytes(5, '\0')},
      {"bytes after the instrument", file + "more", "", file.substr(36)},
      {"one register byte short", file.substr(0, 46),
       "The SBI file is cut short: it holds 46 bytes, an instrument 47 at least.", ""},
      {"another file", "IBK\x1A" + file.substr(4),
       "This is not an SBI instrument file: it does not start with SBI and byte 1A.", ""},
      {"an empty file", "", "This is not an SBI instrument file: it does not start with SBI and byte 1A.", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const Result<SbiInstrument, std::string> read = readSbiFile(c.file);
    if (*c.error) {
      ASSERT_FALSE(read.ok());
      EXPECT_EQ(read.error(), c.error);
    } else {
      ASSERT_TRUE(read.ok()) << read.error();
      // Sixteen bytes are expected even from the shorter files, so a caller need not check the
      // length.
      EXPECT_EQ(read.value().instrument, c.instrument);
    }
  }
}

}  // namespace
