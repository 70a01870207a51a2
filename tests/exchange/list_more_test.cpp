// Export of all, then the rebuild, in memory: LISTMORE.DAT brings back what
// LIST.TXT and LIST.DAT cannot say.
#include "exchange/list_more.h"

#include <gtest/gtest.h>

#include <map>

#include "archive/audio_formats.h"
#include "exchange/list_rebuild.h"
#include "fixtures.h"
#include "fixtures_audiot.h"
#include "fixtures_games.h"
#include "support/program_run.h"

namespace {

// What an export of all writes, as a map of file names.
struct ExportFolder {
  std::map<std::string, Bytes> files;
  ListedFileReader reader() const {
    return [this](const std::string& name) -> std::optional<Bytes> {
      const auto it = files.find(name);
      if (it == files.end()) return std::nullopt;
      return it->second;
    };
  }
};

ExportFolder exportAll(const SoundArchive& a, const ExportSettings& s) {
  const ExportListing listing = planExport(a, s);
  ExportFolder folder;
  folder.files["LIST.TXT"] = listing.listText;
  folder.files["LIST.DAT"] = listing.listDat;
  folder.files[kListMoreName] = listing.listMore;
  for (const ExportItem& item : listing.items) {
    const std::optional<ExportedFile> f = exportedFile(a, item.index, item.format, s);
    folder.files[item.baseName + f->extension] = f->content;
  }
  return folder;
}

Result<SoundArchive, RebuildFault> rebuild(const ExportFolder& folder, bool withListMore = true) {
  std::optional<Bytes> more;
  if (withListMore) more = folder.files.at(kListMoreName);
  return rebuildArchive(folder.files.at("LIST.TXT"), folder.files.at("LIST.DAT"), folder.reader(), more);
}

// The files a save of the archive writes.
std::vector<std::pair<std::string, Bytes>> savedFiles(const SoundArchive& a, const ExportSettings& s) {
  SaveRequest r;
  r.archiveType = s.archiveType;
  r.gameIndex = s.gameIndex;
  r.soundForm = s.soundForm;
  r.name = "SAVED";
  r.extension = s.extension;
  r.patchPresent = true;
  const Result<SaveFiles, SaveRefusal> files = buildSaveFiles(a, r);
  EXPECT_TRUE(files.ok());
  return files.ok() ? files.value().files : std::vector<std::pair<std::string, Bytes>>{};
}

struct Loaded {
  const char* what;
  SoundArchive archive;
  ExportSettings settings;
};

Loaded loadedSnd(const char* what, const Bytes& snd, int row, const char* extension) {
  Loaded l{what, {}, {}};
  parseSndFile(snd, l.archive);
  l.settings.extension = extension;
  l.settings.gameIndex = row;
  l.settings.archiveType = ArchiveType::Snd;
  l.settings.soundForm = SoundForm::Word;
  return l;
}

Loaded loadedAudio(const char* what, const AudiotFiles& f, int row, const char* extension, ArchiveType type) {
  Loaded l{what, {}, {}};
  const HuffmanTables tables = type == ArchiveType::AudioHuffman ? loadHuffmanTables(f.dictionary) : HuffmanTables{};
  parseAudioArchive(f.data, f.header, type, tables, l.archive);
  l.settings.extension = extension;
  l.settings.gameIndex = row;
  l.settings.archiveType = type;
  l.settings.soundForm = SoundForm::Byte;
  return l;
}

// An archive with every entry the list cannot carry: empty PC speaker sounds
// with names and priorities (the last PC speaker sound among them), an empty
// AdLib sound with a name, names with bytes after their zero byte, and an
// empty last song.
Loaded awkwardArchive() {
  std::vector<Bytes> chunks;
  chunks.push_back(pcSoundChunk(bytesOf({10, 20, 30}), 7, Bytes("A\0pad", 5)));
  chunks.push_back(pcSoundChunk(bytesOf({40}), -3, {}));
  chunks.push_back(Bytes("\xFF\xFF\x00\x00\x09\x00" "EMPTYPC\0", 14));  // length 0xFFFF: no data, a name
  chunks.push_back(adlibSoundChunk(Bytes(16, 'i'), 3, bytesOf({1, 2}), 5, Bytes("B\0", 2)));
  chunks.push_back(adlibSoundChunk(Bytes(16, 'j'), 2, bytesOf({3}), 6, "noZero"));
  chunks.push_back(Bytes("\xFF\xFF\x00\x00\x04\x00", 6) + Bytes(17, 'k') + "EMPTYAD");
  chunks.emplace_back();  // reserved
  chunks.push_back(withSongLength(shortSongRecords(9, 20)));
  chunks.push_back(shortSongRecords(9, 20));
  chunks.push_back(Bytes("\0\0\0\0\0\0", 6));  // an empty-looking last song: the records of none
  Loaded l = loadedAudio("awkward", buildPlainAudio(chunks), 34, ".BM1", ArchiveType::AudioPlain);
  return l;
}

std::vector<Loaded> archives() {
  std::vector<Loaded> all;
  all.push_back(awkwardArchive());
  all.push_back(loadedSnd("Keen 1 with its unnamed slots", buildKeen1ShapedSnd(), 1, ".CK1"));
  all.push_back(loadedSnd("Cosmo's 24 sounds", buildCosmoShapedSnd(), 12, ".MNI"));
  all.push_back(loadedSnd("the demo's SND file", buildSndFile(demoSndSounds()), 1, ".CK1"));
  const AudiotFiles demo = buildKeen4Demo();
  all.push_back(loadedAudio("the Keen 4 demo", demo, 4, ".CK4", ArchiveType::AudioHuffman));
  all.push_back(loadedAudio("Keen 4's shape", buildCompressedAudio(keen4ShapedChunks()), 4, ".CK4",
                            ArchiveType::AudioHuffman));
  all.push_back(loadedAudio("Wolfenstein's .WL1", buildWolfensteinAudio(), 43, ".WL1", ArchiveType::AudioPlain));
  all.push_back(loadedAudio("Duke Nukem II's .MNI", buildDukeNukem2Audio(), 21, ".MNI", ArchiveType::AudioPlain));
  return all;
}

TEST(ListMore, ExportThenRebuildGivesTheSameSavedFiles) {
  for (const Loaded& l : archives()) {
    for (const ExportFormat format : {ExportFormat::Raw, ExportFormat::Wave, ExportFormat::Bitmap}) {
      // Bitmaps hold a word-form sound only through the lossy conversion to bytes.
      if (format == ExportFormat::Bitmap && l.settings.soundForm == SoundForm::Word) continue;
      SCOPED_TRACE(std::string(l.what) + " as format " + std::to_string(static_cast<int>(format)));
      ExportSettings s = l.settings;
      s.format = format;
      const ExportFolder folder = exportAll(l.archive, s);
      const Result<SoundArchive, RebuildFault> rebuilt = rebuild(folder);
      ASSERT_TRUE(rebuilt.ok());
      EXPECT_EQ(countsOf(rebuilt.value()), countsOf(l.archive));
      EXPECT_EQ(savedFiles(rebuilt.value(), s), savedFiles(l.archive, s));
      const ListDatHeader h = readListHeaders(folder.files.at("LIST.DAT"), folder.files.at(kListMoreName));
      EXPECT_EQ(h.extension, s.extension);
      EXPECT_EQ(h.soundForm, s.soundForm);
    }
  }
}

TEST(ListMore, WithoutItTheListsAloneLoseWhatTheyCannotSay) {
  // The same exports rebuilt without LISTMORE.DAT, as an export of an
  // earlier version: the Keen 1 slots come back "UnNamed" with priority 0.
  const Loaded keen1 = loadedSnd("Keen 1", buildKeen1ShapedSnd(), 1, ".CK1");
  ExportSettings s = keen1.settings;
  const Result<SoundArchive, RebuildFault> rebuilt = rebuild(exportAll(keen1.archive, s), false);
  ASSERT_TRUE(rebuilt.ok());
  EXPECT_EQ(visibleName(rebuilt.value().entries[62].name), "UnNamed");
  EXPECT_EQ(rebuilt.value().entries[62].priority, 0);
  EXPECT_EQ(visibleName(keen1.archive.entries[62].name), "__UnNamed__");
  EXPECT_NE(savedFiles(rebuilt.value(), s), savedFiles(keen1.archive, s));
}

TEST(ListMore, ChangesMadeInTheListWin) {
  const Loaded keen4 = loadedAudio("Keen 4 demo", buildKeen4Demo(), 4, ".CK4", ArchiveType::AudioHuffman);
  ExportSettings s = keen4.settings;
  s.format = ExportFormat::Bitmap;
  const Bytes original = exportAll(keen4.archive, s).files.at("LIST.TXT");
  ASSERT_NE(original.find("\"JUMP"), std::string::npos);
  struct Case {
    const char* what;
    std::string from, to;
    int entry;
    Bytes name;
    int priority;
  };
  const Case cases[] = {
      {"a renamed sound", "\"JUMP", "\"HOP", 0, Bytes("HOP\0", 4), 10},
      {"a new priority", "\" 10 ", "\" 99 ", 0, Bytes("JUMP\0", 5), 99},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ExportFolder folder = exportAll(keen4.archive, s);
    Bytes& list = folder.files["LIST.TXT"];
    list.replace(list.find(c.from), c.from.size(), c.to);
    const Result<SoundArchive, RebuildFault> rebuilt = rebuild(folder);
    ASSERT_TRUE(rebuilt.ok());
    EXPECT_EQ(rebuilt.value().entries[c.entry].name.substr(0, c.name.size()), c.name);
    EXPECT_EQ(rebuilt.value().entries[c.entry].priority, c.priority);
  }
  // A line added past the last song changes the shape: the counters follow
  // the list, not the export.
  ExportFolder grown = exportAll(keen4.archive, s);
  grown.files["LIST.TXT"] += "  30: 'SOUND018.IMF' \r\n";
  const Result<SoundArchive, RebuildFault> rebuilt = rebuild(grown);
  ASSERT_TRUE(rebuilt.ok());
  EXPECT_EQ(rebuilt.value().entryCount, 31);
}

TEST(ListMore, ADamagedOrForeignFileIsNotUsed) {
  const Loaded keen1 = loadedSnd("Keen 1", buildKeen1ShapedSnd(), 1, ".CK1");
  const ExportFolder folder = exportAll(keen1.archive, keen1.settings);
  const Bytes more = folder.files.at(kListMoreName);
  ASSERT_TRUE(parseListMore(more).has_value());
  Bytes otherGame = more;
  otherGame[5] = 2;
  Bytes otherVersion = more;
  otherVersion[4] = 3;
  Bytes badForm = more;
  badForm[7] = 3;
  Bytes longName = more;
  // The first entry's name (after the fixed part, ".CK1" and its priority) runs past the end.
  putU32(longName, 25 + 4 + 4, 0x7FFFFFFF);
  // The last yes-or-no byte (whether the AUDIOT layout was read): before its
  // empty tail block and the closing offset's word.
  Bytes badFlag = more;
  ASSERT_EQ(readU32(more, static_cast<int64_t>(more.size()) - 8), 0u);
  ASSERT_LE(byteAt(more, static_cast<int64_t>(more.size()) - 9), 1);
  badFlag[more.size() - 9] = 2;
  const struct {
    const char* what;
    Bytes file;
    bool parses;
  } cases[] = {
      {"cut short", more.substr(0, more.size() - 1), false},
      {"a byte more", more + "x", false},
      {"another version", otherVersion, false},
      {"a form that is none", badForm, false},
      {"a name longer than the file", longName, false},
      {"a yes-or-no byte that is neither", badFlag, false},
      {"not this layout", "LIST.DAT", false},
      {"another LIST.DAT's", otherGame, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(parseListMore(c.file).has_value(), c.parses);
    ExportFolder f = folder;
    f.files[kListMoreName] = c.file;
    const Result<SoundArchive, RebuildFault> rebuilt = rebuild(f);
    ASSERT_TRUE(rebuilt.ok());
    EXPECT_EQ(visibleName(rebuilt.value().entries[62].name), "UnNamed");  // as without the file
  }
}

}  // namespace
