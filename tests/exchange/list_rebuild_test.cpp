// The rebuild in memory: a map of file names stands for the export folder.
#include "exchange/list_rebuild.h"

#include <gtest/gtest.h>

#include <map>

#include "support/program_run.h"

namespace {

// The folder's files, and the names the rebuild asked for in order.
struct Folder {
  std::map<std::string, Bytes> files;
  std::vector<std::string> asked;
  ListedFileReader reader() {
    return [this](const std::string& name) -> std::optional<Bytes> {
      asked.push_back(name);
      const auto it = files.find(name);
      if (it == files.end()) return std::nullopt;
      return it->second;
    };
  }
};

Bytes rawSound(int kind, const Bytes& data, int priority, const Bytes& name, const Bytes& instrument = {}) {
  Bytes f;
  appendU32(f, static_cast<uint32_t>(data.size()) - 1u);
  appendU8(f, static_cast<uint32_t>(priority));
  appendU8(f, static_cast<uint32_t>(kind));
  return f + instrument + data + name;
}

// The header of LIST.DAT for a game row, counting `count` entries.
Bytes listDat(int row, int count) { return bytesOf({row, 3, count & 0xFF, count >> 8, 0xFF, 0xFF}); }

const Bytes kList =
    "\r\n~PC Speaker sounds:\r\n   0: 'A.CK4' \"ONE\" 7 \r\n"
    "\r\n~Adlib sounds:\r\n   1: 'B.CK4' 9 \r\n"
    "\r\n~IMF music:\r\n   2: 'C.IMF' \r\n";

TEST(ListRebuild, EntriesComeFromTheLinesAndTheFilesTheyName) {
  Folder folder;
  folder.files["A.CK4"] = rawSound(2, bytesOf({5, 6, 0}), 1, "");
  folder.files["B.CK4"] = rawSound(12, bytesOf({0x40, 0}), 1, "", Bytes(17, 'i'));
  folder.files["C.IMF"] = "song bytes";
  const Result<SoundArchive, RebuildFault> rebuilt = rebuildArchive(kList, listDat(4, 3), folder.reader());
  ASSERT_TRUE(rebuilt.ok());
  const SoundArchive& a = rebuilt.value();
  EXPECT_EQ(folder.asked, (std::vector<std::string>{"A.CK4", "B.CK4", "C.IMF"}));
  EXPECT_EQ(a.entryCount, 3);
  EXPECT_EQ(a.pcCount, 1);
  EXPECT_EQ(a.firstSong, 2);
  EXPECT_EQ(a.songCount, 1);
  EXPECT_EQ(a.entries[0].data, bytesOf({5, 6, 0}));
  EXPECT_EQ(a.entries[0].name, Bytes("ONE\0", 4));
  EXPECT_EQ(a.entries[0].priority, 7);
  EXPECT_EQ(a.entries[1].instrument, Bytes(17, 'i'));  // the AdLib section takes the record's instrument
  EXPECT_EQ(a.entries[1].priority, 9);
  EXPECT_EQ(a.entries[2].data, "song bytes");

  const ListDatHeader h = readListDatHeader(listDat(4, 3));
  EXPECT_EQ(h.target, "AUDIO.CK4");
  EXPECT_EQ(h.soundForm, SoundForm::Byte);
  EXPECT_EQ(h.listWord, -1);
}

TEST(ListRebuild, TheFirstFaultStopsTheRebuild) {
  using Kind = RebuildFault::Kind;
  const struct {
    const char* what;
    Bytes list;
    Bytes dat;
    Kind kind;
    std::string fileName;
    std::vector<std::string> asked;
  } cases[] = {
      {"an index past the table", "~PC:\r\n 399: 'A.CK4' 1 \r\n 0: 'A.CK4' 1 \r\n", listDat(4, 1),
       Kind::EntryOutOfRange, "A.CK4", {}},
      {"a listed name with a folder", "~PC:\r\n 0: '..\\A.CK4' 1 \r\n", listDat(4, 1), Kind::NotPlainFileName,
       "..\\A.CK4", {}},
      {"a listed file that is not there", "~PC:\r\n 0: 'A.CK4' 1 \r\n 1: 'GONE.CK4' 1 \r\n 2: 'A.CK4' 1 \r\n",
       listDat(4, 1), Kind::FileMissing, "GONE.CK4", {"A.CK4", "GONE.CK4"}},
      {"a file its reader refuses", "~PC:\r\n 0: 'ODD.CK4' 1 \r\n 1: 'A.CK4' 1 \r\n", listDat(4, 1), Kind::ImportFailed,
       "ODD.CK4", {"ODD.CK4"}},
      {"more entries counted than the archive holds", "~PC:\r\n 0: 'A.CK4' 1 \r\n", listDat(1, 500),
       Kind::TooManyListed, "", {"A.CK4"}},
  };
  for (const auto& c : cases) {
    Folder folder;
    folder.files["A.CK4"] = rawSound(1, bytesOf({0x10, 0x00, 0xFF, 0xFF}), 1, "");
    folder.files["ODD.CK4"] = rawSound(99, bytesOf({1, 0}), 1, "");
    const Result<SoundArchive, RebuildFault> rebuilt = rebuildArchive(c.list, c.dat, folder.reader());
    ASSERT_FALSE(rebuilt.ok()) << c.what;
    const RebuildFault& f = rebuilt.error();
    EXPECT_EQ(f.kind, c.kind) << c.what;
    EXPECT_EQ(f.fileName, c.fileName) << c.what;
    EXPECT_EQ(folder.asked, c.asked) << c.what;
    if (c.kind == Kind::EntryOutOfRange) {
      EXPECT_EQ(f.index, 399) << c.what;
    }
    if (c.kind == Kind::ImportFailed) {
      EXPECT_EQ(f.import.fault, ImportFault::UnknownKind) << c.what;
      EXPECT_EQ(f.import.kind, 99) << c.what;
    }
    if (c.kind == Kind::TooManyListed) {
      EXPECT_EQ(f.listedCount, 500) << c.what;
    }
  }
}

}  // namespace
