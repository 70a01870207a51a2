// The program's files as the user meets them: a save killed between its
// renames and the next start, targets that are no regular file, a file size
// limit, a signal during a write, and the leftovers of killed runs.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <map>
#include <random>
#include <sstream>

#include "exchange/cosmo_format.h"
#include "fixtures.h"
#include "fixtures_audiot.h"
#include "platform/bytes.h"
#include "support/program_run.h"

namespace {

using Files = std::map<std::string, Bytes>;

const char* const kSaveNames[] = {"AUDIOT.CK4", "AUDIOHED.CK4", "AUDIODCT.CK4", "PATCH.TXT"};
const std::string kDemoCounts =
    "│ PC Sounds: 6    Adlib Sounds: 6   IMF songs: 2    Total sounds: 20           │";

void writeDemo(const ScratchFolder& dir) {
  const AudiotFiles f = buildKeen4Demo();
  dir.write("AUDIOT.CK4", f.data);
  dir.write("AUDIOHED.CK4", f.header);
  dir.write("AUDIODCT.CK4", f.dictionary);
}

// The files a save touches, as they are now (absent ones left out).
Files saveSet(const ScratchFolder& dir) {
  Files files;
  for (const char* name : kSaveNames)
    if (dir.exists(name)) files[name] = dir.read(name);
  return files;
}

// Names of the program's own making: temporary files, second names, the record.
std::vector<std::string> leftovers(const ScratchFolder& dir) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir.path())) {
    const std::string name = e.path().filename().string();
    if (name.rfind(".ombrelix-", 0) == 0 || endsWith(name, ".ombrelix-old")) names.push_back(name);
  }
  return names;
}

const Files& savedDemo() {
  static const Files files = [] {
    ScratchFolder dir;
    writeDemo(dir);
    const RunResult r = dir.run({"AUDIOT.CK4"}, "Q\nEsc\n");
    EXPECT_EQ(r.exitStatus, 0) << r.stdErr;
    return saveSet(dir);
  }();
  return files;
}

struct KilledSave {
  int killAt;  // the quicksave renames PATCH.TXT, AUDIOT.CK4, AUDIOHED.CK4 in turn (AUDIODCT.CK4 stays)
  bool newSet;
};

TEST(InterruptedSave, NextStartPutsTheWholeOldOrNewSetInPlaceAndSaysWhich) {
  const Files& saved = savedDemo();
  ASSERT_EQ(saved.size(), 4u);
  for (const KilledSave& c : {KilledSave{1, false}, KilledSave{2, true}, KilledSave{3, true}}) {
    ScratchFolder dir;
    writeDemo(dir);
    const Files old = saveSet(dir);
    const RunResult killed = dir.run({"AUDIOT.CK4"}, "Q\nEsc\n", {"OMBRELIX_KILL_AT_RENAME=" + std::to_string(c.killAt)});
    ASSERT_EQ(killed.exitStatus, 128 + 9) << c.killAt << killed.stdErr;
    ASSERT_FALSE(leftovers(dir).empty()) << c.killAt;

    const RunResult next = dir.run({"AUDIOT.CK4"}, "x\nEsc\n");
    ASSERT_EQ(next.exitStatus, 0) << c.killAt << next.stdErr;
    ASSERT_GE(next.screens.size(), 2u) << c.killAt;
    const std::string line = std::string("The last save of AUDIOT.CK4 was interrupted: ") +
                             (c.newSet ? "the new files were put in place." : "the old files were kept.");
    EXPECT_NE(next.screens[0].text().find(line + "\nPress any key to continue."), std::string::npos)
        << c.killAt << "\n" << next.screens[0].text();
    EXPECT_EQ(next.screens[1].row(2), kDemoCounts) << c.killAt;
    EXPECT_EQ(saveSet(dir), c.newSet ? saved : old) << c.killAt;
    EXPECT_TRUE(leftovers(dir).empty()) << c.killAt;
  }
}

TEST(InterruptedSave, AQuicksaveAfterAKilledOneKeepsEveryOldFile) {
  // Killed with AUDIOT.CK4 replaced and AUDIOHED.CK4 not yet: a save made
  // from the same folder afterwards must not take the old files away first.
  ScratchFolder dir;
  writeDemo(dir);
  ASSERT_EQ(dir.run({"AUDIOT.CK4"}, "Q\nEsc\n", {"OMBRELIX_KILL_AT_RENAME=3"}).exitStatus, 128 + 9);
  const RunResult r = dir.run({"AUDIOT.CK4"}, "x\nQ\nEsc\n");
  ASSERT_EQ(r.exitStatus, 0) << r.stdErr;
  EXPECT_EQ(saveSet(dir), savedDemo());
  EXPECT_TRUE(leftovers(dir).empty());
}

TEST(InterruptedSave, ARebuildFinishesAKilledSaveInTheFolderItSavesInto) {
  // The rebuild reads L\ and saves into the folder that holds it, the
  // current one, where a killed quicksave left its record.
  ScratchFolder dir;
  writeDemo(dir);
  ASSERT_EQ(dir.run({"AUDIOT.CK4"}, "Q\nEsc\n", {"OMBRELIX_KILL_AT_RENAME=3"}).exitStatus, 128 + 9);
  dir.write("L/LIST.TXT", "~PC Speaker sounds:\r\n   0: 'A.CK4' \r\n");
  dir.write("L/LIST.DAT", bytesOf({4, 3, 1, 0, 0xFF, 0xFF}));
  dir.write("L/A.CK4", bytesOf({1, 0, 0, 0, 5, 3, 0x10, 0x00}));
  const RunResult r = dir.run({"L"}, "x\nx\n");
  ASSERT_EQ(r.exitStatus, 0) << r.stdErr;
  ASSERT_FALSE(r.screens.empty());
  EXPECT_NE(r.screens[0].flowing().find("The last save of AUDIOT.CK4 was interrupted: the new files were put in place."),
            std::string::npos)
      << r.screens[0].text();
  EXPECT_NE(r.exitScreen.flowing().find("done."), std::string::npos) << r.exitScreen.text();
  EXPECT_EQ(dir.read("AUDIOT.CK4"), savedDemo().at("AUDIOT.CK4"));
  EXPECT_TRUE(dir.exists("AUDIO.CK4"));
  EXPECT_TRUE(leftovers(dir).empty());
}

TEST(InterruptedSave, TheBatchCommandLineFinishesItBeforeItReads) {
  // Killed with AUDIOT.CK4 replaced and AUDIOHED.CK4 not yet: the batch must
  // not read that mixed set, but put the new one in place as the editor does.
  ScratchFolder dir;
  writeDemo(dir);
  ASSERT_EQ(dir.run({"AUDIOT.CK4"}, "Q\nEsc\n", {"OMBRELIX_KILL_AT_RENAME=3"}).exitStatus, 128 + 9);
  const BatchRunResult r = dir.runBatch({"info", "AUDIOT.CK4"});
  ASSERT_EQ(r.exitStatus, 0) << r.stdErr;
  EXPECT_EQ(r.stdErr,
            "ombrelix-batch: The last save of AUDIOT.CK4 was interrupted: the new files were put in place.\n");
  EXPECT_EQ(saveSet(dir), savedDemo());
  EXPECT_TRUE(leftovers(dir).empty());
  // What it then reads is the saved set.
  ScratchFolder clean;
  for (const auto& [name, content] : savedDemo()) clean.write(name, content);
  EXPECT_EQ(r.stdOut, clean.runBatch({"info", "AUDIOT.CK4"}).stdOut);
}

TEST(InterruptedSave, TheBatchRebuildFinishesAKilledExportFirst) {
  // An export of SOUNDS.CK1, then the priority of entry 0 changed and the
  // export of all again, killed among its renames: the rebuild must not read
  // a mix of the two exports.
  const auto exportOf = [](const ScratchFolder& dir, const std::string& change, std::vector<std::string> env) {
    return dir.run({"SOUNDS.CK1"}, change + "E\nR\nx\nEsc\n> y\n", std::move(env));
  };
  const auto rebuilt = [](const ScratchFolder& dir) {
    const BatchRunResult r = dir.runBatch({"rebuild", "SOUNDS/LIST.TXT", "OUT"});
    EXPECT_EQ(r.exitStatus, 0) << r.stdErr;
    return std::make_pair(r.stdErr, dir.read("OUT/SOUNDS.CK1"));
  };
  const std::string change = "Right\nEnter\n> 77\n";
  ScratchFolder oldOnly, newOnly;
  for (const ScratchFolder* d : {&oldOnly, &newOnly}) d->write("SOUNDS.CK1", buildSndFile(demoSndSounds()));
  ASSERT_EQ(exportOf(oldOnly, "", {}).exitStatus, 0);
  ASSERT_EQ(exportOf(newOnly, change, {}).exitStatus, 0);
  const Bytes before = rebuilt(oldOnly).second, after = rebuilt(newOnly).second;
  ASSERT_NE(before, after);

  ScratchFolder dir;
  dir.write("SOUNDS.CK1", buildSndFile(demoSndSounds()));
  ASSERT_EQ(exportOf(dir, "", {}).exitStatus, 0);
  ASSERT_EQ(exportOf(dir, change, {"OMBRELIX_KILL_AT_RENAME=6"}).exitStatus, 128 + 9);
  const auto [said, content] = rebuilt(dir);
  EXPECT_EQ(said, "ombrelix-batch: The last export of SOUNDS.CK1 was interrupted: the new files were put in place.\n");
  EXPECT_EQ(content, after);
  EXPECT_TRUE(leftovers(dir).empty());
}

TEST(StartUp, LeftoversOfKilledRunsGoAndOtherCopiesAreNamed) {
  ScratchFolder dir;
  writeDemo(dir);
  dir.write(".ombrelix-Ab12Cd", "a temporary file of a killed run");
  std::filesystem::create_hard_link(dir.file("AUDIOHED.CK4"), dir.file("AUDIOHED.CK4.ombrelix-old"));
  dir.write("AUDIOT.CK4.ombrelix-old", "an older AUDIOT.CK4");
  const RunResult r = dir.run({"AUDIOT.CK4"}, "x\nEsc\n");
  ASSERT_EQ(r.exitStatus, 0) << r.stdErr;
  ASSERT_GE(r.screens.size(), 2u);
  EXPECT_NE(r.screens[0].flowing().find("AUDIOT.CK4.ombrelix-old holds another copy of AUDIOT.CK4; it was left alone."),
            std::string::npos)
      << r.screens[0].text();
  EXPECT_EQ(r.screens[1].row(2), kDemoCounts);
  EXPECT_EQ(leftovers(dir), std::vector<std::string>{"AUDIOT.CK4.ombrelix-old"});
}

struct TargetCase {
  const char* what;
  std::function<void(const ScratchFolder&)> setUp;
  std::string target;
  std::string errorFile;
  std::string message;
};

TEST(StartUp, EveryTargetThatIsNoRegularFileIsNamedForWhatItIs) {
  auto fifo = [](const ScratchFolder& dir, const std::string& name) {
    std::filesystem::create_directories(std::filesystem::path(dir.file(name)).parent_path());
    ASSERT_EQ(::mkfifo(dir.file(name).c_str(), 0644), 0);
  };
  const TargetCase cases[] = {
      {"missing", nullptr, "GONE.CK4", "GONE.CK4", "File not found!"},
      {"empty", [](const ScratchFolder& d) { d.write("EMPTY.CK4", ""); }, "EMPTY.CK4", "EMPTY.CK4", "File is empty!"},
      {"a FIFO", [&](const ScratchFolder& d) { fifo(d, "PIPE.CK4"); }, "PIPE.CK4", "PIPE.CK4",
       "PIPE.CK4 is not a regular file: it is a FIFO (named pipe)."},
      {"a device",
       [](const ScratchFolder& d) { std::filesystem::create_symlink("/dev/zero", d.file("ZERO.CK4")); }, "ZERO.CK4",
       "ZERO.CK4", "ZERO.CK4 is not a regular file: it is a character device."},
      {"a folder", [](const ScratchFolder& d) { std::filesystem::create_directory(d.file("DIR.CK4")); }, "DIR.CK4",
       "DIR.CK4", "DIR.CK4 is not a regular file: it is a folder."},
      {"a FIFO as the header",
       [&](const ScratchFolder& d) {
         d.write("AUDIOT.CK4", buildKeen4Demo().data);
         d.write("AUDIODCT.CK4", buildKeen4Demo().dictionary);
         fifo(d, "AUDIOHED.CK4");
       },
       "AUDIOT.CK4", "AUDIOHED.CK4", "AUDIOHED.CK4 is not a regular file: it is a FIFO (named pipe)."},
      {"a FIFO in LIST.TXT",
       [&](const ScratchFolder& d) {
         d.write("L/LIST.TXT", "~PC Speaker sounds:\r\n   0: 'A.CK4' \r\n");
         d.write("L/LIST.DAT", bytesOf({4, 3, 20, 0, 0xFF, 0xFF}));
         fifo(d, "L/A.CK4");
       },
       "L", "L\\A.CK4", "L\\A.CK4 is not a regular file: it is a FIFO (named pipe)."},
      {"a FIFO in a COSMO list",
       [&](const ScratchFolder& d) {
         d.write("C.VOL.TXT", "::list\r\n\r\nPIPE.MNI\r\n");
         fifo(d, "PIPE.MNI");
       },
       "C.VOL.TXT", "PIPE.MNI", "PIPE.MNI is not a regular file: it is a FIFO (named pipe)."},
  };
  for (const TargetCase& c : cases) {
    ScratchFolder dir;
    if (c.setUp) c.setUp(dir);
    const RunResult r = dir.run({c.target}, "x\n");
    ASSERT_EQ(r.exitStatus, 1) << c.what << r.stdErr;  // nothing could be opened
    EXPECT_EQ(r.last().row(1), "ERROR WITH FILE " + c.errorFile) << c.what << "\n" << r.last().text();
    EXPECT_NE(r.last().flowing().find(c.message), std::string::npos) << c.what << "\n" << r.last().text();
  }
}

TEST(Saving, AFileSizeLimitIsTheCauseOfAFailedSave) {
  // As after `ulimit -f 3072`: the saved data file (70 songs more, 4 MB
  // even coded, their bytes being random) would pass the limit, the
  // player's files do not.
  std::vector<Bytes> chunks = keen4DemoChunks();
  Bytes song;
  appendU16(song, 60000);
  std::mt19937 rng(3);
  for (int i = 0; i < 60000; ++i) song.push_back(static_cast<char>(rng() & 0xFF));
  chunks.insert(chunks.end(), 70, song);
  const AudiotFiles files = buildCompressedAudio(chunks);
  ScratchFolder dir;
  dir.write("AUDIOT.CK4", files.data);
  dir.write("AUDIOHED.CK4", files.header);
  dir.write("AUDIODCT.CK4", files.dictionary);
  const Files before = saveSet(dir);
  dir.fileSizeLimit = 3 << 20;
  const RunResult r = dir.run({"AUDIOT.CK4"}, "Q\nx\nEsc\n");
  ASSERT_EQ(r.exitStatus, 0) << r.stdErr;
  ASSERT_GE(r.screens.size(), 2u);
  EXPECT_NE(r.screens[1].flowing().find("Could not write AUDIOT.CK4: File too large (nothing was changed)."),
            std::string::npos)
      << r.screens[1].text();
  EXPECT_EQ(saveSet(dir), before);
  EXPECT_TRUE(leftovers(dir).empty());
}

TEST(Saving, ASignalDuringAWriteTakesItsTemporaryFileAlong) {
  ScratchFolder dir;
  writeDemo(dir);
  const RunResult r =
      dir.run({"AUDIOT.CK4"}, "R\n> OUT\nEsc\n", {"OMBRELIX_KILL_AT_RENAME=1", "OMBRELIX_KILL_SIGNAL=15"});
  EXPECT_EQ(r.exitStatus, 128 + 15) << r.stdErr;
  EXPECT_FALSE(dir.exists("OUT.CK4"));
  EXPECT_TRUE(leftovers(dir).empty());
}

// What the file system is asked for, counted with strace: an export,
// rebuild or unpack of hundreds of files, by the editor or ombrelix-batch,
// reads each folder a few times in all (not once per file) and syncs once at
// its end; a save syncs every file and the folder.
struct CostCase {
  const char* what;
  std::vector<std::string> args;
  std::string keys;
  bool synced;  // a save of the game's files: fsync, else one syncfs
  bool batch = false;  // run by ombrelix-batch
};

TEST(FileCosts, FoldersAreReadOnceAndSyncedAsTheirFilesNeed) {
  // 150 PC speaker sounds, 150 AdLib sounds, 50 reserved chunks, 49 songs:
  // an export of 351 files.
  const std::vector<Bytes> demo = keen4DemoChunks();
  std::vector<Bytes> chunks;
  for (int i = 0; i < 150; ++i) chunks.push_back(demo[i % 6]);
  for (int i = 0; i < 150; ++i) chunks.push_back(demo[6 + i % 6]);
  for (int i = 0; i < 50; ++i) chunks.emplace_back();
  for (int i = 0; i < 49; ++i) chunks.push_back(demo[18 + i % 2]);
  const AudiotFiles big = buildCompressedAudio(chunks);
  std::vector<CosmoMember> members;
  for (int i = 0; i < 200; ++i) members.push_back({"M" + std::to_string(100 + i) + ".MNI", "member"});

  ScratchFolder dir;
  dir.write("AUDIO.CK4", big.data);
  dir.write("AUDIOHED.CK4", big.header);
  dir.write("AUDIODCT.CK4", big.dictionary);
  dir.write("COSMO9.VOL", buildCosmoArchive(members));
  const CostCase cases[] = {
      {"export of all", {"AUDIO.CK4"}, "E\nW\nEsc\n", false},
      {"export over the old export", {"AUDIO.CK4"}, "E\nW\nEsc\n", false},
      {"rebuild", {"AUDIO"}, "> y\nx\n", true},
      {"unpack", {"COSMO9.VOL"}, "x\n", false},
      {"quicksave", {"AUDIO.CK4"}, "Q\nEsc\n", true},
      {"batch export", {"export", "AUDIO.CK4", "OUT", "--format", "wave"}, "", false, true},
      {"batch unpack", {"unpack", "COSMO9.VOL", "C9"}, "", false, true},
  };
  for (const CostCase& c : cases) {
    dir.binary = c.batch ? OMBRELIX_BATCH_BINARY : "";
    dir.runUnder = {"strace", "-f", "-qq", "-o", dir.file(".strace"), "-e", "trace=getdents64,fsync,fdatasync,syncfs"};
    const RunResult r = dir.run(c.args, c.keys);
    ASSERT_NE(r.exitStatus, 127) << "strace (Debian package strace) is needed here";
    ASSERT_EQ(r.exitStatus, 0) << c.what << r.stdErr;
    std::istringstream trace(dir.read(".strace"));
    std::map<std::string, int> calls;
    for (std::string line; std::getline(trace, line);)
      for (const char* name : {"getdents64(", "fsync(", "fdatasync(", "syncfs("})
        if (line.find(name) != std::string::npos) ++calls[name];
    EXPECT_LE(calls["getdents64("], 24) << c.what;
    if (c.synced) {
      EXPECT_GE(calls["fsync("], 4) << c.what;
      EXPECT_EQ(calls["syncfs("], 0) << c.what;
    } else {
      EXPECT_EQ(calls["fsync("] + calls["fdatasync("], 0) << c.what;
      EXPECT_EQ(calls["syncfs("], 1) << c.what;
    }
  }
  EXPECT_TRUE(dir.exists("AUDIO/SOUND398.IMF"));
  EXPECT_TRUE(dir.exists("M299.MNI"));
  EXPECT_TRUE(dir.exists("OUT/SOUND398.IMF"));
  EXPECT_TRUE(dir.exists("C9/M299.MNI"));
}

}  // namespace
