#include <gtest/gtest.h>

#include <cstdlib>

#include "archive/audio_formats.h"
#include "exchange/exchange_formats.h"
#include "support/program_run.h"

namespace {

Bytes le32(uint32_t v) {
  Bytes b;
  appendU32(b, v);
  return b;
}

// A RawSoundFile as written for a kind byte: the 6-byte header, for AdLib
// kinds the instrument, then data and name.
Bytes rawFile(int kind, const Bytes& data, int priority, const Bytes& name, const Bytes& instrument = Bytes(17, 'I')) {
  Bytes f = le32(static_cast<uint32_t>(data.size()) - 1) + bytesOf({priority, kind});
  if (kind >= 12) f += instrument;
  return f + data + name;
}

const Bytes kWords = bytesOf({0x64, 0x00, 0x2C, 0x01, 0xFF, 0xFF});  // 100, 300: tones 1 and 4
const Bytes kTones = bytesOf({1, 4, 0});

TEST(RawSoundImport, EveryKindIntoEveryForm) {
  struct Case {
    int kind;
    SoundForm soundForm;
    Bytes stored;
    Bytes expected;
    bool instrument;
  } cases[] = {
      {1, SoundForm::Word, kWords, kWords, false},
      {1, SoundForm::Byte, kWords, kTones, false},
      {2, SoundForm::Byte, kTones, kTones, false},
      {3, SoundForm::Word, kTones, pcBytesToWords(kTones), false},
      {4, SoundForm::Byte, kTones, kTones, false},
      {12, SoundForm::Byte, kTones, kTones, true},
      {13, SoundForm::Word, kTones, pcBytesToWords(kTones), false},  // word form has no instrument
      {14, SoundForm::Byte, kTones, kTones, true},
  };
  for (const Case& c : cases) {
    SoundEntry to;
    const ImportOutcome o =
        readRawSound(rawFile(c.kind, c.stored, 42, Bytes("NM\0", 3)), c.soundForm, ListSection::AdLib, to);
    EXPECT_EQ(o.fault, ImportFault::None);
    EXPECT_EQ(to.data, c.expected) << "kind " << c.kind << " form " << static_cast<int>(c.soundForm);
    EXPECT_EQ(to.priority, 42);
    EXPECT_EQ(to.name, Bytes("NM\0", 3)) << c.kind;
    EXPECT_EQ(to.instrument, c.instrument ? Bytes(17, 'I') : Bytes()) << c.kind;
  }
  // The bytes 64 00 FF FF of the word form read as 01 00 in byte form.
  SoundEntry to;
  readRawSound(rawFile(1, bytesOf({0x64, 0x00, 0xFF, 0xFF}), 0, ""), SoundForm::Byte, ListSection::AdLib, to);
  EXPECT_EQ(to.data, bytesOf({1, 0}));
}

TEST(RawSoundImport, WhatTheDestinationKeeps) {
  SoundEntry to{"old", 7, Bytes("OLD\0", 4), Bytes(17, 'o')};
  // A non-zero priority stays; nothing after the data leaves the name; an
  // AdLib record outside the AdLib section leaves the instrument.
  readRawSound(rawFile(13, kTones, 99, ""), SoundForm::Byte, ListSection::PcSpeaker, to);
  EXPECT_EQ(to.data, kTones);
  EXPECT_EQ(to.priority, 7);
  EXPECT_EQ(to.name, Bytes("OLD\0", 4));
  EXPECT_EQ(to.instrument, Bytes(17, 'o'));
  // A length beyond the file: the data is what the file holds.
  SoundEntry cut;
  readRawSound(le32(1000) + bytesOf({5, 2}) + "abc", SoundForm::Byte, ListSection::AdLib, cut);
  EXPECT_EQ(cut.data, "abc");
  EXPECT_EQ(cut.priority, 5);
  // An empty sound (length 0xFFFFFFFF) keeps its name apart from its data.
  SoundEntry empty;
  readRawSound(le32(0xFFFFFFFF) + bytesOf({0, 3}) + "NAME", SoundForm::Byte, ListSection::AdLib, empty);
  EXPECT_EQ(empty.data, "");
  EXPECT_EQ(empty.name, "NAME");
}

TEST(RawSoundImport, UnknownKindsAreRefused) {
  for (int kind : {0, 5, 11, 15, 255}) {
    SoundEntry to;
    const ImportOutcome o = readRawSound(rawFile(kind, kTones, 1, ""), SoundForm::Byte, ListSection::AdLib, to);
    EXPECT_EQ(o.fault, ImportFault::UnknownKind) << kind;
    EXPECT_EQ(o.kind, kind);
  }
}

TEST(RawSoundImport, EveryExportedSoundReadsBack) {
  SoundArchive a;
  a.pcCount = 1;
  a.firstSong = 2;
  a.entryCount = 2;
  a.entries[0] = {kTones, 12, Bytes("PC\0", 3), {}};
  a.entries[1] = {bytesOf({50, 60, 0}), 34, Bytes("AD\0", 3), Bytes(17, '\x21')};
  for (int i = 0; i < 2; ++i) {
    SoundEntry raw, wave;
    const Bytes record = buildRawSoundFile(a, i, ArchiveType::AudioPassThrough, SoundForm::Byte);
    readRawSound(record, SoundForm::Byte, ListSection::AdLib, raw);
    // The wave's audio plays no part: the record comes back.
    Bytes wav = buildSoundWave(a.entries[i].data, record);
    wav[100] = '\x01';
    readSoundWave(wav, SoundForm::Byte, ListSection::AdLib, wave);
    for (const SoundEntry* e : {&raw, &wave}) {
      EXPECT_EQ(e->data, a.entries[i].data);
      EXPECT_EQ(e->priority, a.entries[i].priority);
      EXPECT_EQ(e->name, a.entries[i].name);
      EXPECT_EQ(e->instrument, a.entries[i].instrument);
    }
  }
}

TEST(WaveImport, OnlyMarkedWavesAreRead) {
  Bytes wav = buildSoundWave(kTones, rawFile(2, kTones, 1, ""));
  wav[45] = 'x';
  SoundEntry to;
  EXPECT_EQ(readSoundWave(wav, SoundForm::Byte, ListSection::AdLib, to).fault, ImportFault::NotOurWave);
  EXPECT_EQ(readSoundWave("RIFF", SoundForm::Byte, ListSection::AdLib, to).fault, ImportFault::NotOurWave);
}

// A picture with the rows of 256 x rowBytes zero bytes behind a header.
Bytes blankBitmap(uint32_t width, size_t extra = 0) {
  const Bytes header = buildSoundBitmap(Bytes(width, '\x01') + Bytes(1, '\0')).substr(0, 62);
  return header + Bytes((width + 31) / 32 * 4 * 256 + extra, '\0');
}
// Sets the pixel of column x in row r counted from the top (1 = top).
void setPixel(Bytes& bmp, uint32_t width, int x, int r) {
  const size_t rowBytes = (width + 31) / 32 * 4;
  bmp[bmp.size() - rowBytes * static_cast<size_t>(r) + static_cast<size_t>(x) / 8] |=
      static_cast<char>(0x80 >> (x % 8));
}

TEST(BitmapImport, ThirtyThreeColumnsComeBack) {
  Bytes samples;
  for (int x = 0; x < 33; ++x) samples.push_back(static_cast<char>((x * 37 + 1) % 256));
  samples[5] = 0;
  samples[6] = '\xFF';
  samples[7] = 1;
  SoundEntry to;
  const Bytes bmp = buildSoundBitmap(samples + Bytes(1, '\0'));
  ASSERT_EQ(readSoundBitmap(bmp, SoundForm::Byte, to).fault, ImportFault::None);
  EXPECT_EQ(to.data, samples + Bytes(1, '\0'));
  readSoundBitmap(bmp, SoundForm::Word, to);
  EXPECT_EQ(to.data, pcBytesToWords(samples + Bytes(1, '\0')));
}

TEST(BitmapImport, LowerPixelWinsUntilTheByteColumnIsComplete) {
  Bytes bmp = blankBitmap(9);
  setPixel(bmp, 9, 0, 10);
  setPixel(bmp, 9, 0, 20);   // lower: replaces 10
  setPixel(bmp, 9, 1, 256);  // bottom row only: reads 0
  for (int x = 2; x < 8; ++x) setPixel(bmp, 9, x, 30);
  setPixel(bmp, 9, 1, 40);   // completes the first byte column at row 40
  setPixel(bmp, 9, 2, 41);   // below that row: not seen
  setPixel(bmp, 9, 8, 255);  // second byte column
  SoundEntry to;
  readSoundBitmap(bmp, SoundForm::Byte, to);
  EXPECT_EQ(to.data, bytesOf({20, 40, 30, 30, 30, 30, 30, 30, 255, 0}));
}

TEST(BitmapImport, RowsAreFoundFromTheEndOfTheFile) {
  Bytes bmp = blankBitmap(3, 1);  // one byte more than the rows
  setPixel(bmp, 3, 0, 1);
  SoundEntry to;
  readSoundBitmap(bmp, SoundForm::Byte, to);
  EXPECT_EQ(to.data, bytesOf({1, 0, 0, 0}));
}

TEST(BitmapImport, BadPicturesAreRefused) {
  const Bytes good = blankBitmap(8);
  Bytes colour = good, high = good, wide = good;
  colour[10] = 118;
  high[23] = 0;  // height 0
  putU32(wide, 18, 100000);
  SoundEntry to;
  EXPECT_EQ(readSoundBitmap(colour, SoundForm::Byte, to).fault, ImportFault::NotMonochrome);
  EXPECT_EQ(readSoundBitmap(high, SoundForm::Byte, to).fault, ImportFault::NotSoundHeight);
  EXPECT_EQ(readSoundBitmap(wide, SoundForm::Byte, to).fault, ImportFault::TooWide);
  EXPECT_EQ(readSoundBitmap(good, SoundForm::Byte, to).fault, ImportFault::None);
  // Not two-coloured in the export's shape: four bits a pixel, compressed,
  // or both palette entries the same colour.
  Bytes fourBits = good, packed = good, oneColour = good;
  fourBits[28] = 4;
  packed[30] = 2;
  oneColour.replace(54, 8, Bytes(8, '\0'));
  for (const Bytes* b : {&fourBits, &packed, &oneColour})
    EXPECT_EQ(readSoundBitmap(*b, SoundForm::Byte, to).fault, ImportFault::NotMonochrome);
}

TEST(BitmapImport, ThePaletteDecidesWhichColourDrawsTheTones) {
  // The same picture with black first in the palette and every bit flipped
  // reads as the same sound.
  Bytes samples;
  for (int i = 0; i < 40; ++i) samples += static_cast<char>(1 + i * 6);
  const Bytes exported = buildSoundBitmap(samples + Bytes(1, '\0'));
  Bytes blackFirst = exported;
  blackFirst.replace(54, 8, Bytes("\0\0\0\0\xFF\xFF\xFF\0", 8));
  for (size_t i = 62; i < blackFirst.size(); ++i) blackFirst[i] = static_cast<char>(~blackFirst[i]);
  SoundEntry white, black;
  ASSERT_EQ(readSoundBitmap(exported, SoundForm::Byte, white).fault, ImportFault::None);
  ASSERT_EQ(readSoundBitmap(blackFirst, SoundForm::Byte, black).fault, ImportFault::None);
  EXPECT_EQ(white.data, samples + Bytes(1, '\0'));
  EXPECT_EQ(black.data, white.data);
}

TEST(BitmapImport, APictureSavedAgainByAPaintProgramComesBack) {
  // ImageMagick (Debian package imagemagick) saves the exported bitmap as a
  // two-coloured BMP with black first; I and V give the sound back, and a
  // picture of more colours is refused with the message.
  ScratchFolder dir;
  const std::string cmd = std::string(OMBRELIX_MKDEMO) + " " + dir.path();
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  const RunResult exported = dir.run({"AUDIO.CK4"}, "Down\nB\n> SND\nEsc\n");
  ASSERT_EQ(exported.exitStatus, 0) << exported.stdErr;
  const std::string convert = "cd '" + dir.path() +
                              "' && convert SND.BMP -type bilevel BMP3:OUT.BMP && "
                              "convert SND.BMP -fill red -draw 'point 0,0' -type palette BMP3:RED.BMP";
  ASSERT_EQ(std::system(convert.c_str()), 0) << "convert (Debian package imagemagick) failed";
  ASSERT_NE(dir.read("OUT.BMP"), dir.read("SND.BMP"));
  const RunResult r =
      dir.run({"AUDIO.CK4"}, "I\n> OUT.BMP\nDown\nDown\nV\nB\n> BACK\nI\n> RED.BMP\nx\nEsc\n> y\n");
  ASSERT_EQ(r.exitStatus, 0) << r.stdErr;
  EXPECT_EQ(dir.read("BACK.BMP"), dir.read("SND.BMP"));
  bool refused = false;
  for (const ScreenDump& sc : r.screens)
    if (sc.text().find("Bitmap must be monochrome") != std::string::npos) refused = true;
  EXPECT_TRUE(refused) << r.last().text();
}

// ---- The import command ----

struct Demo {
  ScratchFolder dir;
  Demo() {
    const std::string cmd = std::string(OMBRELIX_MKDEMO) + " " + dir.path();
    EXPECT_EQ(std::system(cmd.c_str()), 0);
  }
};

TEST(ImportCommand, ImportedSoundIsPastedIntoTheSelectedRow) {
  Demo demo;
  // SOUND005 gets the loaded file's extension; then V, on whichever column,
  // pastes the sound with the name and priority its file holds.
  demo.dir.write("SOUND005.CK4", rawFile(3, bytesOf({9, 9, 9, 0}), 77, Bytes("PASTED\0", 7)));
  const RunResult r = demo.dir.run({"AUDIO.CK4"}, "I\n> SOUND005\nRight\nRight\nV\nQ\nEsc\n");
  ASSERT_EQ(r.exitStatus, 0) << r.stdErr;
  ASSERT_GE(r.screens.size(), 5u);
  EXPECT_EQ(r.screens[2].row(29), "Imported SOUND005.CK4 as a sound: V pastes it on a sound row.");
  EXPECT_EQ(r.screens[5].row(29), "Pasted the sound into entry 0.");
  EXPECT_NE(r.exitScreen.text().find("  77│ PASTED"), std::string::npos) << r.exitScreen.text();
  // Saved, coded with the demo's dictionary, as length, 16-bit priority, data
  // and name.
  const Bytes record = le32(3) + bytesOf({77, 0, 9, 9, 9, 0}) + Bytes("PASTED\0", 7);
  const Bytes data = demo.dir.read("AUDIO.CK4"), header = demo.dir.read("AUDIOHED.CK4");
  const uint32_t start = readU32(header, 0), end = readU32(header, 4);
  EXPECT_EQ(readU32(data, start), record.size());
  EXPECT_EQ(decodeChunk(loadHuffmanTables(demo.dir.read("AUDIODCT.CK4")), data.substr(start + 4, end - start - 4),
                        static_cast<int32_t>(record.size())),
            record);
}

TEST(ImportCommand, Messages) {
  struct Case {
    Bytes file;  // written as X.<suffix>
    std::string suffix;
    std::vector<std::string> rows;  // expected somewhere on the last screen
    bool present = true;
  } cases[] = {
      {"", "CK4", {"Error with X.CK4", "File does not exist! Possibly you mistyped the filename?"}, false},
      {"", "BMP", {"Error with X.BMP", "File is empty!"}},
      {rawFile(11, kTones, 1, ""), "CK4", {"File is unknown sound type! 11 :X.CK4"}},
      {"RIFF0000WAVEfmt ", "WAV",
       {"ERROR WITH FILE X.WAV",
        "Wave file is not a Ombrelix produced file and cannot currently be imported.\nSorry."}},
      {Bytes(70, '\0'), "BMP",
       {"ERROR WITH FILE X.BMP",
        "Bitmap must be monochrome (Black and white) Please save it as this before\nimporting."}},
      {[] {
         // Two-coloured, one bit a pixel, but of height 0.
         Bytes b = Bytes(10, '\0') + Bytes(1, 62) + Bytes(60, '\0');
         b[28] = 1;
         b.replace(54, 8, Bytes("\xFF\xFF\xFF\0\0\0\0\0", 8));
         return b;
       }(),
       "BMP", {"Bitmap must be 256 pixels high to contain sensible sound data. Please fix this."}},
  };
  for (const Case& c : cases) {
    Demo demo;
    if (c.present) demo.dir.write("X." + c.suffix, c.file);
    const RunResult r = demo.dir.run({"AUDIO.CK4"}, "I\n> X." + c.suffix + "\nx\nEsc\n");
    ASSERT_EQ(r.exitStatus, 0) << r.stdErr;
    ASSERT_GE(r.screens.size(), 3u);
    const std::string shown = r.screens[2].text();
    for (const std::string& row : c.rows) EXPECT_NE(shown.find(row), std::string::npos) << shown;
  }
}

}  // namespace
