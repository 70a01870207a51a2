#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "archive/audio_formats.h"
#include "exchange/exchange_formats.h"
#include "fixtures.h"
#include "support/program_run.h"
#include "support/small_disk.h"

namespace {

// A byte-form sound: the samples and the closing 0.
Bytes byteSound(std::initializer_list<int> samples) { return bytesOf(samples) + Bytes(1, '\0'); }

Bytes le32(uint32_t v) {
  Bytes b;
  appendU32(b, v);
  return b;
}

TEST(SoundBitmap, HeaderAndOnePixelPerSample) {
  // Values 1 (top row), 255 (second from the bottom), 0 (bottom) and 128.
  const Bytes bmp = buildSoundBitmap(byteSound({1, 255, 0, 128}));
  const size_t rowBytes = 4;
  ASSERT_EQ(bmp.size(), 62 + 256 * rowBytes);
  Bytes header = "BM" + le32(62 + 256 * 4) + le32(0) + le32(62) + le32(40) + le32(4) + le32(256) +
                 bytesOf({1, 0, 1, 0}) + Bytes(24, '\0') + bytesOf({0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 0});
  EXPECT_EQ(bmp.substr(0, 62), header);
  Bytes pixels(256 * rowBytes, '\0');
  pixels[255 * rowBytes] = '\x80';
  pixels[1 * rowBytes] = '\x40';
  pixels[0] = '\x20';
  pixels[128 * rowBytes] = '\x10';
  EXPECT_EQ(bmp.substr(62), pixels);
}

TEST(SoundBitmap, RowsPadTo32Pixels) {
  struct Case {
    int samples;
    size_t rowBytes;
  } cases[] = {{0, 0}, {1, 4}, {32, 4}, {33, 8}, {64, 8}, {65, 12}};
  for (const Case& c : cases) {
    const Bytes bmp = buildSoundBitmap(Bytes(static_cast<size_t>(c.samples), '\x07') + Bytes(1, '\0'));
    EXPECT_EQ(bmp.size(), 62 + 256 * c.rowBytes) << c.samples;
    EXPECT_EQ(readU32(bmp, 2), bmp.size()) << c.samples;
    EXPECT_EQ(readU32(bmp, 18), static_cast<uint32_t>(c.samples));
  }
}

TEST(SoundBitmap, WordFormIsDrawnFromItsByteForm) {
  const Bytes words = bytesOf({0x64, 0x00, 0xFF, 0xFF});  // word 100 reads as tone 1
  EXPECT_EQ(byteFormOf(words, SoundForm::Word), bytesOf({1, 0}));
  EXPECT_EQ(byteFormOf(words, SoundForm::Byte), words);
  EXPECT_EQ(buildSoundBitmap(byteFormOf(words, SoundForm::Word))[62 + 255 * 4], '\x80');
}

// The lengths of the runs of equal bytes.
std::vector<size_t> runs(const Bytes& b) {
  std::vector<size_t> out;
  for (size_t i = 0; i < b.size();) {
    size_t j = i;
    while (j < b.size() && b[j] == b[i]) ++j;
    out.push_back(j - i);
    i = j;
  }
  return out;
}

TEST(SoundWave, HeaderSizesAndAppendedRecord) {
  const Bytes record = "RECORD";
  const Bytes wav = buildSoundWave(byteSound({1, 0, 3}), record);
  const uint32_t f = 46 + 375 * 3;
  ASSERT_EQ(wav.size(), f + record.size());
  const Bytes header = "RIFF" + le32(f - 8) + "WAVEfmt " + le32(16) + bytesOf({1, 0, 1, 0}) + le32(44100) +
                       le32(44100) + bytesOf({1, 0, 8, 0}) + "data" + le32(f - 44) + "^^";
  EXPECT_EQ(wav.substr(0, 46), header);
  EXPECT_EQ(wav.substr(46 + 375, 375), Bytes(375, '\0'));  // value 0 is silence at level 0
  EXPECT_EQ(wav.substr(f), record);
}

TEST(SoundWave, PeriodWidthFollowsTheValue) {
  struct Case {
    int v;
    size_t half;
  } cases[] = {{1, 2}, {3, 4}, {5, 8}, {2, 3}, {255, 382}};
  for (const Case& c : cases) {
    const Bytes audio = buildWaveAudio(byteSound({c.v}));
    ASSERT_EQ(audio.size(), 375u);
    EXPECT_EQ(audio[0], '\x55') << c.v;
    const std::vector<size_t> r = runs(audio);
    // Every run but the last (cut at the block's end) is half a period.
    for (size_t i = 0; i + 1 < r.size(); ++i) EXPECT_EQ(r[i], c.half) << "v=" << c.v << " run " << i;
    EXPECT_LE(r.back(), c.half);
    for (const char b : audio) EXPECT_TRUE(b == '\x55' || b == '\xAB');
  }
}

TEST(SoundWave, PhaseCarriesIntoTheNextBlock) {
  // v = 5: periods of 16 bytes. The first block ends 7 bytes into a 0x55
  // run (23 periods and 7); 9 bytes are carried, of which the lone 0x55 is
  // dropped, so the second block opens with the 8 bytes 0xAB. Its carry
  // (17 of 16) comes down to 1, a single byte, dropped: the third block
  // starts a fresh period.
  const Bytes audio = buildWaveAudio(byteSound({5, 5, 5}));
  ASSERT_EQ(audio.size(), 3 * 375u);
  EXPECT_EQ(audio.substr(368, 7), Bytes(7, '\x55'));
  EXPECT_EQ(audio.substr(375, 9), Bytes(8, '\xAB') + "\x55");
  EXPECT_EQ(audio.substr(750, 9), Bytes(8, '\x55') + "\xAB");
  // A carry into a shorter period: 9/16 of a period of 4 is 2 bytes, 0xAB 0xAB, kept.
  const Bytes mixed = buildWaveAudio(byteSound({5, 1}));
  EXPECT_EQ(mixed.substr(375, 6), bytesOf({0xAB, 0xAB, 0x55, 0x55, 0xAB, 0xAB}));
  // Silence resets the carry.
  const Bytes reset = buildWaveAudio(byteSound({5, 0, 5}));
  EXPECT_EQ(reset.substr(750, 375), audio.substr(0, 375));
}

TEST(SoundWave, PlayersReadItAs8BitMono44100) {
  if (std::system("command -v soxi >/dev/null 2>&1") != 0) GTEST_SKIP() << "soxi not installed";
  ScratchFolder dir;
  SoundArchive a;
  a.entryCount = 2;
  a.pcCount = 1;
  a.firstSong = 2;
  a.entries[0].data = byteSound({10, 20, 0, 40});
  dir.write("T.WAV",
            buildSoundWave(a.entries[0].data, buildRawSoundFile(a, 0, ArchiveType::AudioHuffman, SoundForm::Byte)));
  std::string out;
  for (const char* option : {"-t", "-r", "-c", "-b", "-e", "-s"}) {
    const std::string cmd = std::string("soxi ") + option + " " + dir.file("T.WAV") + " 2>/dev/null";
    if (std::FILE* p = popen(cmd.c_str(), "r")) {
      char buf[256];
      while (std::fgets(buf, sizeof buf, p)) out += buf;
      pclose(p);
    }
  }
  // Two mark bytes and four blocks of 375.
  EXPECT_EQ(out, "wav\n44100\n1\n8\nUnsigned Integer PCM\n1502\n");
}

TEST(RawSoundFile, LayoutByKindOfEntry) {
  SoundArchive a;
  a.pcCount = 2;
  a.firstSong = 5;
  a.entryCount = 6;
  a.entries[0] = {byteSound({9, 8}), 300, Bytes("PC\0", 3), {}};
  a.entries[2] = {byteSound({7}), -2, Bytes("AD\0", 3), Bytes(17, '\x11')};
  a.entries[3] = {byteSound({6}), 4, {}, {}};  // AdLib without instrument
  a.entries[4] = {"reserved", 0, {}, {}};
  a.entries[5] = {"song bytes", 0, "[IMF SONG]", {}};
  struct Case {
    int index;
    Bytes expected;
  } cases[] = {
      {0, le32(2) + bytesOf({300 & 0xFF, 3}) + byteSound({9, 8}) + Bytes("PC\0", 3)},
      {2, le32(1) + bytesOf({0xFE, 13}) + Bytes(17, '\x11') + byteSound({7}) + Bytes("AD\0", 3)},
      {3, le32(1) + bytesOf({4, 13}) + Bytes(17, '\0') + byteSound({6})},
      {4, ""},
      {5, "song bytes"},
      {6, "song bytes"},  // entryCount itself still counts as a song slot
      {1, le32(0xFFFFFFFF) + bytesOf({0, 3})},
  };
  a.entries[6].data = "song bytes";
  for (const Case& c : cases)
    EXPECT_EQ(buildRawSoundFile(a, c.index, ArchiveType::AudioHuffman, SoundForm::Byte), c.expected) << c.index;
}

TEST(RawSoundFile, WordFormArchiveHoldsOnlyPcSpeakerSounds) {
  SoundArchive a;
  a.entryCount = 3;
  a.pcCount = 2;  // the third was appended after loading
  a.firstSong = kNoSongs;
  const Bytes words = bytesOf({0xA0, 0x0F, 0xFF, 0xFF});
  a.entries[2] = {words, 80, Bytes("New_Sound\0", 10), {}};
  EXPECT_EQ(exportKindOf(a, 2, SoundForm::Word), SoundKind::PcSpeaker);
  EXPECT_EQ(buildRawSoundFile(a, 2, ArchiveType::Snd, SoundForm::Word),
            le32(3) + bytesOf({80, 1}) + words + Bytes("New_Sound\0", 10));
}

TEST(ListFiles, EntryLines) {
  struct Case {
    SoundEntry entry;
    SoundKind kind;
    Bytes expected;
  } cases[] = {
      {{"x", 10, Bytes("JUMP\0", 5), {}}, SoundKind::PcSpeaker, "   3: 'F.CK4' \"JUMP" + Bytes(1, '\0') + "\" 10 "},
      {{"x", -5, {}, {}}, SoundKind::AdLib, "   3: 'F.CK4' -5 "},
      {{"x", 0, "Q", {}}, SoundKind::AdLib, "   3: 'F.CK4' \"Q\" 0 "},
      {{"x", 0, "[IMF SONG]", {}}, SoundKind::ImfSong, "   3: 'F.CK4' "},
  };
  for (const Case& c : cases) EXPECT_EQ(listEntryLine(3, "F.CK4", c.entry, c.kind), c.expected);
  EXPECT_EQ(listEntryLine(398, "A", SoundEntry{}, SoundKind::PcSpeaker), " 398: 'A'  0 ");
}

TEST(ListFiles, ExportOfAllPlansSectionsFilesAndSparseSlots) {
  SoundArchive a;
  a.pcCount = 2;
  a.firstSong = 5;
  a.entryCount = 6;
  a.entries[0] = {byteSound({1}), 7, Bytes("A\0", 2), {}};
  a.entries[1] = {{}, 9, Bytes("EMPTY\0", 6), {}};  // no data: no line, no file
  a.entries[3] = {byteSound({2}), 8, {}, Bytes(17, '\x33')};
  a.entries[4] = {"chunk", 0, {}, {}};
  a.entries[5] = {"song", 0, "[IMF SONG]", {}};
  ExportSettings s;
  s.format = ExportFormat::Wave;
  s.extension = ".CK4";
  s.gameIndex = 4;
  s.archiveType = ArchiveType::AudioHuffman;
  s.soundForm = SoundForm::Byte;
  s.listWord = 0x1FFFF;
  const ExportListing plan = planExport(a, s);
  EXPECT_EQ(plan.listText, "\r\n~PC Speaker sounds:\r\n"
                           "   0: 'SOUND000.WAV' \"A" +
                               Bytes(1, '\0') +
                               "\" 7 \r\n"
                               "\r\n~Adlib sounds:\r\n"
                               "   3: 'SOUND003.WAV'  8 \r\n"
                               "\r\n~IMF music:\r\n"
                               "   5: 'SOUND005.IMF' \r\n");
  EXPECT_EQ(plan.listDat, bytesOf({4, 3, 6, 0, 0xFF, 0xFF}) + Bytes(3 * 17, '\0') + Bytes(17, '\x33'));
  ASSERT_EQ(plan.items.size(), 3u);
  EXPECT_EQ(plan.items[0].baseName, "SOUND000");
  EXPECT_EQ(plan.items[1].format, ExportFormat::Wave);
  EXPECT_EQ(plan.items[2].format, ExportFormat::Raw);  // songs are always IMF files
  EXPECT_EQ(plan.items[2].index, 5);

  // Raw files take the loaded file's extension; a song section that lies
  // past the last entry gets no line.
  a.entryCount = 4;
  s.format = ExportFormat::Raw;
  const ExportListing raw = planExport(a, s);
  EXPECT_NE(raw.listText.find("'SOUND003.CK4'"), std::string::npos);
  EXPECT_EQ(raw.listText.find("~IMF"), std::string::npos);
}

TEST(ListFiles, WordFormHasOnlyThePcSection) {
  SoundArchive a;
  for (const SndSound& s : demoSndSounds()) a.entries[a.entryCount++] = {s.words, s.priority, s.name, {}};
  a.pcCount = a.entryCount - 1;  // as after one appended sound
  a.firstSong = kNoSongs;
  ExportSettings s;
  s.format = ExportFormat::Bitmap;
  s.archiveType = ArchiveType::Snd;
  s.soundForm = SoundForm::Word;
  const ExportListing plan = planExport(a, s);
  EXPECT_EQ(plan.listText.find("~Adlib"), std::string::npos);
  EXPECT_EQ(plan.items.size(), static_cast<size_t>(a.entryCount));
  EXPECT_EQ(plan.listDat.size(), 6u);
}

// ---- Through the program ----

bool anyScreenHas(const RunResult& r, const std::string& text) {
  for (const ScreenDump& d : r.screens)
    if (d.text().find(text) != std::string::npos) return true;
  return false;
}

bool anyScreenSays(const RunResult& r, const std::string& text) {
  for (const ScreenDump& d : r.screens)
    if (d.flowing().find(text) != std::string::npos) return true;
  return false;
}

struct Demo {
  ScratchFolder dir;
  Demo() {
    const std::string cmd = std::string(OMBRELIX_MKDEMO) + " " + dir.file("GAME");
    EXPECT_EQ(std::system(cmd.c_str()), 0);
  }
};

TEST(ExportCommand, SingleEntryNameIsUsedAsTypedWithTheExtensionAppended) {
  Demo demo;
  const RunResult r = demo.dir.run({"GAME\\SOUNDS.CK1"}, "B\n> FOO.BMP\nW\n> OUT\\W1\nx\nR\n>\nEsc\n");
  ASSERT_EQ(r.exitStatus, 0) << r.stdErr;
  EXPECT_TRUE(anyScreenHas(r, "Save sound file bitmap as:"));
  EXPECT_TRUE(anyScreenHas(r, "Save sound file data as:"));
  EXPECT_TRUE(demo.dir.exists("FOO.BMP.BMP"));
  // A typed folder that does not exist is reported, nothing else happens.
  EXPECT_TRUE(anyScreenHas(r, "Could not write OUT\\W1.WAV"));
  const Bytes bmp = demo.dir.read("FOO.BMP.BMP");
  SoundArchive a;
  parseSndFile(demo.dir.read("GAME/SOUNDS.CK1"), a);
  EXPECT_EQ(bmp, buildSoundBitmap(pcWordsToBytes(a.entries[0].data)));
}

TEST(ExportCommand, OtherKeyThanBrwWritesNothing) {
  Demo demo;
  const RunResult r = demo.dir.run({"GAME\\AUDIO.CK4"}, "E\nx\nEsc\n");
  ASSERT_EQ(r.exitStatus, 0) << r.stdErr;
  EXPECT_FALSE(demo.dir.exists("GAME/AUDIO"));
}

TEST(ExportCommand, FolderThatCannotBeCreatedIsNamedAndNothingIsWritten) {
  Demo demo;
  demo.dir.write("GAME/AUDIO", "a file in the way");
  const RunResult r = demo.dir.run({"GAME\\AUDIO.CK4"}, "E\nR\nx\nEsc\n");
  ASSERT_EQ(r.exitStatus, 0) << r.stdErr;
  EXPECT_TRUE(anyScreenHas(r, "Could not create the export folder GAME\\AUDIO"));
  EXPECT_FALSE(demo.dir.exists("GAME/AUDIO/LIST.TXT"));
}

// A failed export takes away the folder it created, and only that: an empty
// folder that was there before stays.
TEST(ExportCommand, AFailedExportRemovesTheFolderItCreatedOnly) {
  for (const char* fault : {"OMBRELIX_FAIL_WRITE=3", "OMBRELIX_FAIL_RENAME=2"}) {
    for (const bool existed : {false, true}) {
      SCOPED_TRACE(std::string(fault) + (existed ? ", the folder was there" : ", a new folder"));
      Demo demo;
      if (existed) std::filesystem::create_directory(demo.dir.file("GAME/AUDIO"));
      const RunResult r = demo.dir.run({"GAME\\AUDIO.CK4"}, "E\nR\nx\nEsc\n", {fault});
      ASSERT_EQ(r.exitStatus, 0) << r.stdErr;
      EXPECT_TRUE(anyScreenHas(r, "(nothing was changed)."));
      EXPECT_EQ(std::filesystem::is_directory(demo.dir.file("GAME/AUDIO")), existed);
      if (existed) {
        EXPECT_TRUE(std::filesystem::is_empty(demo.dir.file("GAME/AUDIO")));
      }
    }
  }
}

TEST(ExportCommand, FailedFileChangesNothing) {
  Demo demo;
  // A folder where SOUND001.CK4 should go cannot be replaced by a file; an
  // old export's file beside it stays as it was.
  demo.dir.write("GAME/AUDIO/SOUND001.CK4/KEEP", "x");
  demo.dir.write("GAME/AUDIO/SOUND000.CK4", "old");
  const RunResult r = demo.dir.run({"GAME\\AUDIO.CK4"}, "E\nR\nx\nEsc\n");
  ASSERT_EQ(r.exitStatus, 0) << r.stdErr;
  EXPECT_TRUE(anyScreenSays(
      r, "Could not write GAME\\AUDIO\\SOUND001.CK4: it is a folder, not a regular file (nothing was changed)."));
  EXPECT_EQ(demo.dir.read("GAME/AUDIO/SOUND000.CK4"), "old");
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(demo.dir.file("GAME/AUDIO")))
    names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"SOUND000.CK4", "SOUND001.CK4"}));
}

TEST(ExportCommand, AFullDiskIsNamedAndLeavesTheOldExportAsItWas) {
  SmallDisk disk(1 << 20);
  if (!disk.mounted()) GTEST_SKIP() << disk.reason();
  const std::string cmd = std::string(OMBRELIX_MKDEMO) + " " + disk.path() + "/GAME";
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  std::filesystem::create_directory(disk.path() + "/GAME/AUDIO");
  std::ofstream(disk.path() + "/GAME/AUDIO/LIST.TXT", std::ios::binary) << "old list";
  std::ofstream(disk.path() + "/GAME/AUDIO/SOUND000.WAV", std::ios::binary) << "old wave";
  disk.fillLeaving(20 * 1024);  // a few of the waves fit, not all
  const RunResult r = disk.dir().run({"DISK\\GAME\\AUDIO.CK4"}, "E\nW\nx\nEsc\n");
  ASSERT_EQ(r.exitStatus, 0) << r.stdErr;
  bool said = false;
  for (const ScreenDump& d : r.screens) {
    const std::string text = d.flowing();
    const size_t at = text.find("Could not write DISK\\GAME\\AUDIO\\SOUND");
    said = said || (at != std::string::npos &&
                    text.find(".WAV: No space left on device (nothing was changed).", at) != std::string::npos);
  }
  EXPECT_TRUE(said);
  std::map<std::string, Bytes> left;
  for (const auto& e : std::filesystem::directory_iterator(disk.path() + "/GAME/AUDIO"))
    left[e.path().filename().string()] = disk.dir().read("DISK/GAME/AUDIO/" + e.path().filename().string());
  EXPECT_EQ(left, (std::map<std::string, Bytes>{{"LIST.TXT", "old list"}, {"SOUND000.WAV", "old wave"}}));
}

}  // namespace
