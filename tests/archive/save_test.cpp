#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "app/identify.h"
#include "app/save_archive.h"
#include "app/workspace.h"
#include "archive/audio_formats.h"
#include "console/backends.h"
#include "fixtures.h"
#include "fixtures_audiot.h"
#include "platform/file_set.h"
#include "platform/files.h"
#include "support/program_run.h"

namespace {

Bytes named(const std::string& s) { return s + Bytes(1, '\0'); }
const Bytes kOrgan = bytesOf({0x21, 0x21, 0x1A, 0x00, 0xF0, 0xF4, 0x00, 0x0F, 0x00, 0x00, 1, 2, 3, 4, 5, 6});

std::vector<Bytes> sampleChunks() {
  return {pcSoundChunk("\x10\x20\x30", 10, named("ONE")),
          pcSoundChunk("\x40", 300, named("TWO")),
          adlibSoundChunk(kOrgan, 4, "\x90\x80", 30, named("THREE")),
          adlibSoundChunk(kOrgan, 5, "\x70", 40, Bytes()),
          Bytes(),
          Bytes(),
          imfSongChunk(bytesOf({0xB0, 0x31, 0x10, 0x00}), "SONGA", "first"),
          imfSongChunk(bytesOf({0xB0, 0x32, 0x20, 0x00}), "SONGB", "second")};
}

SoundArchive sampleArchive() {
  const AudiotFiles f = buildPlainAudio(sampleChunks());
  SoundArchive a;
  parseAudioArchive(f.data, f.header, ArchiveType::AudioPlain, HuffmanTables{}, a);
  return a;
}

void expectSameArchive(const SoundArchive& a, const SoundArchive& b) {
  EXPECT_EQ(a.entryCount, b.entryCount);
  EXPECT_EQ(a.pcCount, b.pcCount);
  EXPECT_EQ(a.firstSong, b.firstSong);
  EXPECT_EQ(a.songCount, b.songCount);
  for (int i = 0; i < a.entryCount; ++i) {
    EXPECT_EQ(a.entries[i].data, b.entries[i].data) << i;
    EXPECT_EQ(a.entries[i].name, b.entries[i].name) << i;
    EXPECT_EQ(a.entries[i].priority, b.entries[i].priority) << i;
    EXPECT_EQ(a.entries[i].instrument, b.entries[i].instrument) << i;
  }
}

Bytes u32(uint32_t v) {
  Bytes b;
  appendU32(b, v);
  return b;
}

TEST(AudiotSave, LengthPrefixedChunksAndTrailer) {
  const SoundArchive a = sampleArchive();
  const AudioSave s = buildAudioSave(a, ArchiveType::AudioPassThrough, 4);
  const std::vector<Bytes> chunks = sampleChunks();
  // PC and AdLib records come back as they were read; the priority 300 was
  // read modulo 256, so it is written as 44.
  Bytes expected;
  Bytes two = chunks[1];
  two[4] = 44;
  two[5] = 0;
  for (const Bytes& c : {chunks[0], two, chunks[2], chunks[3]}) expected += u32(static_cast<uint32_t>(c.size())) + c;
  const uint32_t reservedAt = static_cast<uint32_t>(expected.size());
  for (int i : {6, 7}) expected += u32(static_cast<uint32_t>(chunks[i].size())) + chunks[i];
  EXPECT_EQ(s.data, expected + bytesOf({4, 4}) + "MoZa");
  ASSERT_EQ(s.header.size(), 36u);
  EXPECT_EQ(readU32(s.header, 16), reservedAt);
  EXPECT_EQ(readU32(s.header, 20), reservedAt);
  EXPECT_EQ(readU32(s.header, 24), reservedAt);
  EXPECT_EQ(readU32(s.header, 32), expected.size());

  SoundArchive back;
  parseAudioArchive(s.data, s.header, ArchiveType::AudioPassThrough, HuffmanTables{}, back);
  expectSameArchive(a, back);
}

TEST(AudiotSave, UncompressedLayoutMarksTheSongs) {
  SoundArchive a = sampleArchive();
  const AudioSave s = buildAudioSave(a, ArchiveType::AudioPlain, 34);
  const uint32_t idAt = readU32(s.header, 4 * 5);
  EXPECT_EQ(readU32(s.header, 4 * 4), idAt);  // reserved chunk 4 empty
  EXPECT_EQ(s.data.substr(idAt, 4), "!ID!");  // chunk 5, right before the first song
  EXPECT_EQ(readU32(s.header, 4 * 6), idAt + 4);
  EXPECT_EQ(s.data.substr(0, sampleChunks()[0].size()), sampleChunks()[0]);
  EXPECT_EQ(lastChars(s.data, 6), bytesOf({34, 2}) + "MoZa");
  SoundArchive back;
  parseAudioArchive(s.data, s.header, ArchiveType::AudioPlain, HuffmanTables{}, back);
  expectSameArchive(a, back);
}

TEST(AudiotSave, RecordFieldsOfUnusualEntries) {
  SoundArchive a;
  a.entryCount = 2;
  a.pcCount = 1;
  a.firstSong = 2;
  a.entries[0].priority = -1;  // low 16 bits
  a.entries[0].name = "NAMELESS";
  a.entries[1].data = "\x05";
  a.entries[1].instrument = Bytes(17, 'i');
  a.entries[1].priority = 0x12345;
  const AudioSave s = buildAudioSave(a, ArchiveType::AudioPlain, 4);
  EXPECT_EQ(s.data, bytesOf({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}) + "NAMELESS" + bytesOf({0, 0, 0, 0, 0x45, 0x23}) +
                        Bytes(17, 'i') + "\x05" + bytesOf({4, 2}) + "MoZa");
}

TEST(SndSave, RecordsPointIntoTheDataArea) {
  SoundArchive a;
  a.entryCount = 3;
  a.pcCount = 3;
  a.firstSong = kNoSongs;
  a.entries[0] = {bytesOf({0x10, 0x00, 0xFF, 0xFF}), 300, "FIRST", {}};
  a.entries[1] = {Bytes(), 7, Bytes("EMPTY\0", 6), {}};
  a.entries[2] = {bytesOf({0x20, 0x00, 0x30, 0x00, 0xFF, 0xFF}), 9, "A-VERY-LONG-NAME", {}};
  const Bytes f = buildSndSave(a);
  Bytes expected = Bytes("SND\0", 4);
  appendU16(expected, 16 + 48 + 4 + 4 + 6);
  appendU16(expected, 3);
  appendU32(expected, 0);
  appendU32(expected, 0);
  expected += bytesOf({68, 0, 44, 8}) + Bytes("FIRST\0\0\0\0\0\0\0", 12);
  expected += bytesOf({64, 0, 7, 1}) + Bytes("EMPTY\0\0\0\0\0\0\0", 12);
  expected += bytesOf({72, 0, 9, 8}) + "A-VERY-LONG-";
  expected += bytesOf({0, 0, 0xFF, 0xFF, 0x10, 0x00, 0xFF, 0xFF, 0x20, 0x00, 0x30, 0x00, 0xFF, 0xFF});
  EXPECT_EQ(f, expected);
  SoundArchive back;
  parseSndFile(f, back);
  EXPECT_EQ(back.entries[0].data, a.entries[0].data);
  EXPECT_TRUE(back.entries[1].data.empty());
  EXPECT_EQ(back.entries[2].data, a.entries[2].data);
}

TEST(SaveFiles, WhatEachLayoutWritesInWhichOrder) {
  using enum ArchiveType;
  const SoundArchive a = sampleArchive();
  const struct {
    ArchiveType type;
    int row;
    bool patchPresent;
    std::vector<std::string> names;
    ArchiveType saved;
    bool coded = false;            // with the form it was loaded in
    bool writeDictionary = false;  // and a copy of its dictionary
  } cases[] = {
      {AudioHuffman, 4, false, {"F\\PATCH.TXT", "F\\AUDIODCT.CK4", "F\\NEW.CK4", "F\\AUDIOHED.CK4"}, AudioPassThrough},
      {AudioHuffman, 4, true, {"F\\AUDIODCT.CK4", "F\\NEW.CK4", "F\\AUDIOHED.CK4"}, AudioPassThrough},
      {AudioHuffman, 4, false, {"F\\PATCH.TXT", "F\\NEW.CK4", "F\\AUDIOHED.CK4"}, AudioHuffman, true},
      {AudioHuffman, 4, true, {"F\\NEW.CK4", "F\\AUDIOHED.CK4", "F\\AUDIODCT.CK4"}, AudioHuffman, true, true},
      {AudioPassThrough, 4, false, {"F\\PATCH.TXT", "F\\NEW.CK4", "F\\AUDIOHED.CK4"}, AudioPassThrough},
      {AudioPlain, 34, false, {"F\\NEW.CK4", "F\\AUDIOHED.CK4"}, AudioPlain},
      {Snd, 2, false, {"F\\PATCH.TXT", "F\\NEW.CK4"}, Snd},
      {Snd, 1, false, {"F\\NEW.CK4"}, Snd},
  };
  const AudiotFiles coded = buildCompressedAudio(sampleChunks());
  const std::shared_ptr<const HuffmanForm> form = codingFormOf(coded.dictionary);
  for (const auto& c : cases) {
    SaveRequest r;
    r.archiveType = c.type;
    r.gameIndex = c.row;
    r.soundForm = c.type == Snd ? SoundForm::Word : SoundForm::Byte;
    r.folder = "F\\";
    r.name = "NEW";
    r.extension = ".CK4";
    r.patchPresent = c.patchPresent;
    if (c.coded) r.huffman = form;
    r.writeDictionary = c.writeDictionary;
    const Result<SaveFiles, SaveRefusal> planned = buildSaveFiles(a, r);
    ASSERT_TRUE(planned.ok()) << static_cast<int>(c.type);
    std::vector<std::string> names;
    for (const auto& [path, content] : planned.value().files) names.push_back(path);
    EXPECT_EQ(names, c.names) << static_cast<int>(c.type);
    EXPECT_EQ(planned.value().savedType, c.saved) << static_cast<int>(c.type);
    const auto fileOf = [&](const std::string& name) {
      for (const auto& [path, content] : planned.value().files)
        if (path == "F\\" + name) return content;
      return Bytes();
    };
    const Bytes data = fileOf("NEW.CK4");
    if (c.coded) {
      EXPECT_EQ(data, buildCompressedAudioSave(a, *form, c.row).value().data);
      EXPECT_EQ(fileOf("AUDIOHED.CK4"), buildCompressedAudioSave(a, *form, c.row).value().header);
      if (c.writeDictionary) {
        EXPECT_EQ(fileOf("AUDIODCT.CK4"), coded.dictionary);
      }
    } else {
      EXPECT_EQ(data, c.type == Snd ? buildSndSave(a) : buildAudioSave(a, c.saved, c.row).data)
          << static_cast<int>(c.type);
    }
    if (!c.patchPresent && c.row == 4) {
      EXPECT_EQ(fileOf("PATCH.TXT"),
                buildPatchScript(4, SoundForm::Byte, a.firstSong, "NEW", ".CK4",
                                 c.coded ? DictionaryPatch::GameOwn : DictionaryPatch::Patched));
    }
  }
  for (const ArchiveType refused : {Unknown, Unsupported, EndsFFFF, ShortData}) {
    SaveRequest r;
    r.archiveType = refused;
    const Result<SaveFiles, SaveRefusal> planned = buildSaveFiles(a, r);
    ASSERT_FALSE(planned.ok()) << static_cast<int>(refused);
    EXPECT_EQ(planned.error(), SaveRefusal::LayoutNotWritable);
  }
}

// A workspace of a folder whose console takes keys from a script.
struct SaveRun {
  ScratchFolder dir;
  Workspace ws;
  explicit SaveRun(const std::string& keys = "x\nx\nx\n") {
    dir.write(".keys", keys);
    ws.console.backend = makeScriptBackend(dir.file(".keys"));
    ws.file.folder = dir.path() + "/";
  }
  ~SaveRun() { setFileFaults(-1, -1); }
  void open(const std::string& target) {
    ws.file.target = target;
    ws.file.extension = lastChars(target, 4);
    ws.file.fileBytes = dir.read(target);
    identify(ws);
    if (ws.file.archiveType >= ArchiveType::AudioPlain) ws.file.soundForm = SoundForm::Byte;
    clearScreen(ws.console);
  }
  std::string screen() const {
    std::string s;
    for (const auto& r : screenRows(ws.console))
      if (!r.empty()) s += r + "\n";
    return s;
  }
  std::vector<std::string> files() const {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir.path())) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
};

void writeCompressed(const ScratchFolder& dir) {
  const AudiotFiles f = buildCompressedAudio(sampleChunks());
  dir.write("AUDIOT.CK4", f.data);
  dir.write("AUDIOHED.CK4", f.header);
  dir.write("AUDIODCT.CK4", f.dictionary);
}

TEST(SaveArchive, QuicksaveOfCompressedArchiveKeepsItsDictionaryAndReopens) {
  SaveRun run;
  writeCompressed(run.dir);
  const AudiotFiles f = buildCompressedAudio(sampleChunks());
  run.open("AUDIOT.CK4");
  ASSERT_EQ(run.ws.file.archiveType, ArchiveType::AudioHuffman);
  const SoundArchive before = run.ws.archive;
  saveArchive(run.ws.console, run.ws.file, run.ws.archive, SaveMode::Quick);
  EXPECT_EQ(run.ws.file.archiveType, ArchiveType::AudioHuffman);
  EXPECT_EQ(run.screen(), "");
  // The same bytes behind the trailer of type 3, the same header, the
  // dictionary left as it was, and a patch of the header alone.
  EXPECT_EQ(run.dir.read("AUDIOT.CK4"), f.data + bytesOf({4, 3}) + "MoZa");
  EXPECT_EQ(run.dir.read("AUDIOHED.CK4"), f.header);
  EXPECT_EQ(run.dir.read("AUDIODCT.CK4"), f.dictionary);
  EXPECT_EQ(run.dir.read("PATCH.TXT"),
            buildPatchScript(4, SoundForm::Byte, 6, "AUDIOT", ".CK4", DictionaryPatch::GameOwn));

  // The trailer's type 3 sends the loader to the dictionary again.
  SaveRun again;
  for (const char* name : {"AUDIOT.CK4", "AUDIOHED.CK4", "AUDIODCT.CK4"}) again.dir.write(name, run.dir.read(name));
  again.open("AUDIOT.CK4");
  EXPECT_EQ(again.ws.file.gameIndex, 4);
  EXPECT_TRUE(again.ws.file.fromTrailer);
  EXPECT_EQ(again.ws.file.archiveType, ArchiveType::AudioHuffman);
  expectSameArchive(before, again.ws.archive);
  // Saved again, it stays the same file.
  saveArchive(again.ws.console, again.ws.file, again.ws.archive, SaveMode::Quick);
  EXPECT_EQ(again.dir.read("AUDIOT.CK4"), run.dir.read("AUDIOT.CK4"));
}

// An archive known compressed without its dictionary (the rebuild of a list
// where no dictionary of the game is found) is saved uncoded, with the
// pass-through dictionary, and reopens so; a second save writes no dictionary.
TEST(SaveArchive, CompressedArchiveWithoutItsDictionaryIsSavedPassThrough) {
  SaveRun run;
  writeCompressed(run.dir);
  run.open("AUDIOT.CK4");
  const SoundArchive before = run.ws.archive;
  run.ws.file.huffman.reset();
  saveArchive(run.ws.console, run.ws.file, run.ws.archive, SaveMode::Quick);
  EXPECT_EQ(run.ws.file.archiveType, ArchiveType::AudioPassThrough);
  EXPECT_EQ(run.dir.read("AUDIODCT.CK4"), passThroughDictionary());
  EXPECT_EQ(lastChars(run.dir.read("AUDIOT.CK4"), 6), bytesOf({4, 4}) + "MoZa");
  EXPECT_EQ(run.dir.read("PATCH.TXT"), buildPatchScript(4, SoundForm::Byte, 6, "AUDIOT", ".CK4"));

  SaveRun again;
  for (const char* name : {"AUDIOT.CK4", "AUDIOHED.CK4", "AUDIODCT.CK4"}) again.dir.write(name, run.dir.read(name));
  again.open("AUDIOT.CK4");
  EXPECT_EQ(again.ws.file.archiveType, ArchiveType::AudioPassThrough);
  expectSameArchive(before, again.ws.archive);
  std::filesystem::remove(again.dir.file("AUDIODCT.CK4"));
  saveArchive(again.ws.console, again.ws.file, again.ws.archive, SaveMode::Quick);
  EXPECT_FALSE(again.dir.exists("AUDIODCT.CK4"));
  EXPECT_EQ(again.dir.read("AUDIOT.CK4"), run.dir.read("AUDIOT.CK4"));
}

TEST(SaveArchive, FailedWriteOrRenameChangesNothingAndSaysWhich) {
  const struct {
    int failWrite, failRename;
    std::string message;
  } cases[] = {
      {2, -1, "Could not write {}AUDIODCT.CK4 (nothing was changed)."},
      {4, -1, "Could not write {}AUDIOHED.CK4 (nothing was changed)."},
      {-1, 1, "Could not write {}PATCH.TXT (nothing was changed)."},
      // A later rename puts back the files already replaced.
      {-1, 2, "Could not write {}AUDIODCT.CK4 (nothing was changed)."},
      {-1, 3, "Could not write {}AUDIOT.CK4 (nothing was changed)."},
      {-1, 4, "Could not write {}AUDIOHED.CK4 (nothing was changed)."},
  };
  for (const auto& c : cases) {
    SaveRun run;
    writeCompressed(run.dir);
    run.open("AUDIOT.CK4");
    // Saved uncoded, so that four files are written.
    run.ws.file.huffman.reset();
    const std::vector<std::string> filesBefore = run.files();
    const Bytes data = run.dir.read("AUDIOT.CK4"), dct = run.dir.read("AUDIODCT.CK4"),
                hed = run.dir.read("AUDIOHED.CK4");
    setFileFaults(c.failWrite, c.failRename);
    saveArchive(run.ws.console, run.ws.file, run.ws.archive, SaveMode::Quick);
    std::string message = c.message;
    message.replace(message.find("{}"), 2, run.ws.file.folder);
    EXPECT_NE(run.screen().find("Press any key to continue."), std::string::npos) << message;
    std::string flat;
    for (char ch : run.screen())
      if (ch != '\n') flat += ch;
    EXPECT_NE(flat.find(message), std::string::npos) << run.screen();
    EXPECT_EQ(run.ws.file.archiveType, ArchiveType::AudioHuffman);
    EXPECT_EQ(run.files(), filesBefore);  // no temporary file is left behind
    EXPECT_EQ(run.dir.read("AUDIOT.CK4"), data);
    EXPECT_EQ(run.dir.read("AUDIODCT.CK4"), dct);
    EXPECT_EQ(run.dir.read("AUDIOHED.CK4"), hed);
  }
}

TEST(SaveArchive, SndPastSixtyFourKilobytesIsRefused) {
  SaveRun run;
  run.ws.file.target = "BIG.CK2";
  run.ws.file.extension = ".CK2";
  run.ws.file.gameIndex = 2;
  run.ws.file.archiveType = ArchiveType::Snd;
  SoundArchive& a = run.ws.archive;
  a.entryCount = 2;
  a.pcCount = 2;
  a.firstSong = kNoSongs;
  a.entries[0].data = Bytes(40000, '\x01') + "\xFF\xFF";
  a.entries[1].data = Bytes(25500, '\x01') + "\xFF\xFF";
  saveArchive(run.ws.console, run.ws.file, run.ws.archive, SaveMode::Quick);
  EXPECT_EQ(run.screen(),
            "Sound file exceeded maximum allowable file length of 65535\n"
            "Please use smaller\\shorter\\less sounds when importing!\nPress any key to continue.\n");
  EXPECT_FALSE(run.dir.exists("BIG.CK2"));
  EXPECT_FALSE(run.dir.exists("PATCH.TXT"));
  // Just under the limit it is written, with the patch script of row 2.
  a.entries[1].data = Bytes(25483, '\x01') + "\xFF\xFF";
  clearScreen(run.ws.console);
  saveArchive(run.ws.console, run.ws.file, run.ws.archive, SaveMode::Quick);
  EXPECT_EQ(run.screen(), "");
  EXPECT_EQ(run.dir.read("BIG.CK2").size(), 65535u);
  EXPECT_EQ(run.dir.read("PATCH.TXT"), buildPatchScript(2, SoundForm::Word, kNoSongs, "BIG", ".CK2"));
}

TEST(SaveArchive, OnlySaveAsChangesTheTarget) {
  // A target read from OMBRELIX.TXT keeps its case; the file is written under
  // the upper-case name.
  SaveRun run("> Other\n");
  run.ws.file.target = "sounds.CK2";
  run.ws.file.extension = ".CK2";
  run.ws.file.gameIndex = 1;
  run.ws.file.archiveType = ArchiveType::Snd;
  SoundArchive& a = run.ws.archive;
  a.entryCount = 2;
  a.pcCount = 2;
  a.firstSong = kNoSongs;
  a.entries[0].data = bytesOf({0x10, 0x00, 0xFF, 0xFF});
  ASSERT_TRUE(saveArchive(run.ws.console, run.ws.file, run.ws.archive, SaveMode::Quick));
  EXPECT_EQ(run.dir.read("SOUNDS.CK2"), buildSndSave(a));
  EXPECT_EQ(run.ws.file.target, "sounds.CK2");
  ASSERT_TRUE(saveArchive(run.ws.console, run.ws.file, run.ws.archive, SaveMode::SaveAs));
  EXPECT_EQ(run.dir.read("Other.CK2"), buildSndSave(a));
  EXPECT_EQ(run.ws.file.target, "Other.CK2");
}

TEST(SaveArchive, SavedNamesKeepTheCaseTypedOrOnTheDisk) {
  // A quicksave writes the file under its name on the disk; a name typed in
  // lower case gets the extension in lower case, any other the file's own.
  const struct {
    const char* opened;
    const char* keys;
    std::vector<std::string> files;
  } cases[] = {
      {"sounds.ck1", "Q\nEsc\n", {"sounds.ck1"}},
      {"sounds.ck1", "S\n> sounds2\nEsc\n", {"sounds.ck1", "sounds2.ck1"}},
      {"sounds.ck1", "S\n> Mixed\nEsc\n", {"Mixed.ck1", "sounds.ck1"}},
      {"sounds.ck1", "S\n> TYPED.Ck1\nEsc\n", {"TYPED.Ck1", "sounds.ck1"}},
      {"SOUNDS.CK1", "S\n> new\nEsc\n", {"SOUNDS.CK1", "new.ck1"}},
      {"SOUNDS.CK1", "S\n> New\nEsc\n", {"New.CK1", "SOUNDS.CK1"}},
  };
  for (const auto& c : cases) {
    ScratchFolder dir;
    dir.write(c.opened, buildSndFile({{bytesOf({0x10, 0x00, 0xFF, 0xFF}), 3, "ONE"}}));
    const RunResult r = dir.run({c.opened}, c.keys);
    ASSERT_EQ(r.exitStatus, 0) << c.opened << " " << c.keys << r.stdErr;
    std::vector<std::string> files;
    for (const std::string& f : folderEntries(dir.path()))
      if (f[0] != '.' && f != "OMBRELIX.DAT" && !endsWith(f, ".orig")) files.push_back(f);  // the game's own kept
    EXPECT_EQ(files, c.files) << c.opened << " " << c.keys;
  }
}

}  // namespace

namespace {

// A byte the loaded dictionary has no path to (its leaf broken) cannot be
// coded: the save says so and writes nothing.
TEST(SaveArchive, AByteTheDictionaryCannotCodeIsRefusedWithNothingWritten) {
  SaveRun run;
  AudiotFiles f = buildCompressedAudio(sampleChunks());
  // 0xEE occurs in no chunk; its leaf becomes a child outside the tables.
  for (size_t w = 0; w < 510; ++w)
    if (readS16(f.dictionary, static_cast<int64_t>(2 * w)) == 0xEE) {
      f.dictionary[2 * w] = static_cast<char>(0x58);
      f.dictionary[2 * w + 1] = static_cast<char>(0x02);
    }
  run.dir.write("AUDIOT.CK4", f.data);
  run.dir.write("AUDIOHED.CK4", f.header);
  run.dir.write("AUDIODCT.CK4", f.dictionary);
  run.open("AUDIOT.CK4");
  ASSERT_EQ(run.ws.file.archiveType, ArchiveType::AudioHuffman);
  const std::vector<std::string> filesBefore = run.files();
  run.ws.archive.entries[1].name = Bytes("T\xEEO\0", 4);
  const SaveReport report = saveArchive(run.ws.console, run.ws.file, run.ws.archive, SaveMode::Quick);
  EXPECT_FALSE(report);
  std::string flat;
  for (char ch : run.screen()) flat += ch == '\n' ? ' ' : ch;  // the lines as one text
  EXPECT_NE(flat.find("The audio dictionary of AUDIODCT.CK4 has no code for the byte 0xEE in entry 1, so the sounds "
                      "cannot be saved compressed with it. Nothing was saved."),
            std::string::npos)
      << run.screen();
  EXPECT_EQ(run.files(), filesBefore);
  EXPECT_EQ(run.dir.read("AUDIOT.CK4"), f.data);
  EXPECT_EQ(run.ws.file.archiveType, ArchiveType::AudioHuffman);
}

}  // namespace
