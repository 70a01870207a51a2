// Changes of several files when the process is killed between the renames,
// the disk is full or a file grows past its limit, and what the next run
// makes of what a killed run left.
#include "platform/file_set.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>

#include "platform/save_journal.h"
#include "platform/termination.h"
#include "support/program_run.h"
#include "support/small_disk.h"

namespace {

using Files = std::map<std::string, Bytes>;

// Everything in the folder, by name.
Files filesIn(const ScratchFolder& dir) {
  Files files;
  for (const auto& e : std::filesystem::directory_iterator(dir.path())) {
    const std::string name = e.path().filename().string();
    files[name] = e.is_regular_file() ? dir.read(name) : Bytes("<not a file>");
  }
  return files;
}

std::vector<std::string> ownNamesIn(const ScratchFolder& dir) {
  std::vector<std::string> names;
  for (const auto& [name, content] : filesIn(dir))
    if (isOwnName(name)) names.push_back(name);
  return names;
}

// Runs body in a child process; its wait status.
int inChild(const std::function<void()>& body) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    body();
    ::_exit(0);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  return status;
}

const Files kOldSet = {{"A.DAT", "old a"}, {"B.DAT", "old b"}, {"C.DAT", "old c"}};
const Files kNewSet = {{"A.DAT", "new a"}, {"B.DAT", "new b"}, {"C.DAT", "new c"}, {"NEW.TXT", "new file"}};

// Writes the new set over the old one in a child that is killed right
// before the rename numbered killAt (the new file NEW.TXT goes first).
void killedSave(const ScratchFolder& dir, int killAt, Durability durability) {
  for (const auto& [name, content] : kOldSet) dir.write(name, content);
  const int status = inChild([&] {
    setFileFaults(-1, -1, killAt, SIGKILL);
    const Result<void, FileSetFailure> written =
        writeFilesAtomic({{dir.file("NEW.TXT"), "new file"},
                          {dir.file("A.DAT"), "new a"},
                          {dir.file("B.DAT"), "new b"},
                          {dir.file("C.DAT"), "new c"}},
                         FileSetKind::Save, "SET.DAT", durability);
    ::_exit(written.ok() ? 3 : 4);
  });
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
  ASSERT_TRUE(dir.exists(kJournalName));
}

std::string temporaryOf(const ScratchFolder& dir, const std::string& target) {
  const std::optional<SaveJournal> journal = decodeJournal(dir.read(kJournalName));
  if (journal)
    for (const JournalEntry& e : journal->entries)
      if (e.target == target) return e.temporary;
  return {};
}

struct KilledCase {
  const char* name;
  int killAt;
  Durability durability;
  std::function<void(const ScratchFolder&)> afterwards;  // what else happened before the next run
  RecoveryOutcome outcome;
  Files result;
};

void PrintTo(const KilledCase& c, std::ostream* os) { *os << c.name; }

class KilledFileSet : public ::testing::TestWithParam<KilledCase> {};

TEST_P(KilledFileSet, NextRunLeavesTheOldSetOrTheNewOne) {
  const KilledCase& c = GetParam();
  ScratchFolder dir;
  killedSave(dir, c.killAt, c.durability);
  if (c.afterwards) c.afterwards(dir);
  const FolderRecovery r = recoverFolder(dir.path());
  EXPECT_EQ(r.outcome, c.outcome);
  EXPECT_EQ(r.kind, FileSetKind::Save);
  EXPECT_EQ(r.label, "SET.DAT");
  EXPECT_EQ(filesIn(dir), c.result);
  EXPECT_TRUE(r.keptCopies.empty());
  // Nothing more to do for a second run.
  EXPECT_EQ(recoverFolder(dir.path()).outcome, RecoveryOutcome::Nothing);
  EXPECT_EQ(filesIn(dir), c.result);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, KilledFileSet,
    ::testing::Values(
        KilledCase{"BeforeTheFirstRename", 1, Durability::Synced, nullptr, RecoveryOutcome::RolledBack, kOldSet},
        KilledCase{"AfterOneRename", 2, Durability::Synced, nullptr, RecoveryOutcome::RolledForward, kNewSet},
        KilledCase{"AfterTwoRenames", 3, Durability::Synced, nullptr, RecoveryOutcome::RolledForward, kNewSet},
        KilledCase{"BeforeTheLastRename", 4, Durability::Synced, nullptr, RecoveryOutcome::RolledForward, kNewSet},
        KilledCase{"DeferredAfterTwoRenames", 3, Durability::Deferred, nullptr, RecoveryOutcome::RolledForward,
                   kNewSet},
        // Killed after the last rename, while removing the second names.
        KilledCase{"AfterTheLastRename", 4, Durability::Synced,
                   [](const ScratchFolder& dir) {
                     std::filesystem::rename(dir.file(temporaryOf(dir, "C.DAT")), dir.file("C.DAT"));
                     std::filesystem::remove(dir.file("A.DAT.ombrelix-old"));
                   },
                   RecoveryOutcome::RolledForward, kNewSet},
        // A temporary file not yet renamed is gone: the new set is not
        // complete, so the old one comes back from the second names.
        KilledCase{"ANewFileLost", 3, Durability::Synced,
                   [](const ScratchFolder& dir) { std::filesystem::remove(dir.file(temporaryOf(dir, "C.DAT"))); },
                   RecoveryOutcome::RolledBack, kOldSet},
        // Killed while taking the change back: taken back, never finished,
        // even where an old file is back already.
        KilledCase{"WhileTakingItBack", 3, Durability::Synced,
                   [](const ScratchFolder& dir) {
                     std::filesystem::rename(dir.file(kJournalName), dir.file(kUndoJournalName));
                     std::filesystem::rename(dir.file("A.DAT.ombrelix-old"), dir.file("A.DAT"));
                   },
                   RecoveryOutcome::RolledBack, kOldSet}),
    [](const auto& info) { return info.param.name; });

TEST(KilledFileSet, ARecordNotOfThisProgramIsNeverActedOn) {
  for (const char* damage : {"flip", "foreign"}) {
    ScratchFolder dir;
    killedSave(dir, 3, Durability::Synced);
    Bytes record = dir.read(kJournalName);
    if (std::string(damage) == "flip")
      record[record.size() / 2] ^= 0x20;
    else
      record = "file ../../etc/passwd .ombrelix-Ab12Cd -\n";
    dir.write(kJournalName, record);
    const Files before = filesIn(dir);
    EXPECT_EQ(recoverFolder(dir.path()).outcome, RecoveryOutcome::UnreadableRecord) << damage;
    EXPECT_EQ(filesIn(dir), before) << damage;
    // A change of several files is refused while it is there; a single file is written.
    const Result<void, FileSetFailure> set = writeFilesAtomic({{dir.file("A.DAT"), "x"}, {dir.file("B.DAT"), "y"}});
    ASSERT_FALSE(set.ok());
    EXPECT_EQ(set.error().error.problem, FileProblem::UnfinishedSave);
    EXPECT_EQ(dir.read("A.DAT"), before.at("A.DAT"));
    EXPECT_TRUE(writeFileAtomic(dir.file("OTHER.TXT"), "z").ok());
  }
}

TEST(FolderRecovery, RemovesOnlyLeftoversThatAreNoOnesOnlyCopy) {
  ScratchFolder dir;
  dir.write("SAME.DAT", "same");
  std::filesystem::create_hard_link(dir.file("SAME.DAT"), dir.file("SAME.DAT.ombrelix-old"));
  dir.write("COPY.DAT", "copy");
  dir.write("COPY.DAT.ombrelix-old", "copy");
  dir.write("OLDER.DAT", "new");
  dir.write("OLDER.DAT.ombrelix-old", "older");
  dir.write("ONLY.DAT.ombrelix-old", "the only copy");
  dir.write(".ombrelix-Ab12Cd", "half written");
  dir.write(".ombrelix-Ab12Cd7", "not a name of ours");
  dir.write("notes.txt", "the user's");
  std::filesystem::create_directory(dir.file(".ombrelix-Zz00Zz"));
  const FolderRecovery r = recoverFolder(dir.path());
  EXPECT_EQ(r.outcome, RecoveryOutcome::Nothing);
  std::vector<std::string> kept = r.keptCopies;
  std::sort(kept.begin(), kept.end());
  EXPECT_EQ(kept, (std::vector<std::string>{"OLDER.DAT.ombrelix-old", "ONLY.DAT.ombrelix-old"}));
  const Files want = {{"SAME.DAT", "same"},
                      {"COPY.DAT", "copy"},
                      {"OLDER.DAT", "new"},
                      {"OLDER.DAT.ombrelix-old", "older"},
                      {"ONLY.DAT.ombrelix-old", "the only copy"},
                      {".ombrelix-Ab12Cd7", "not a name of ours"},
                      {"notes.txt", "the user's"},
                      {".ombrelix-Zz00Zz", "<not a file>"}};
  EXPECT_EQ(filesIn(dir), want);
}

TEST(FolderRecovery, LeavesAFolderAloneWhileAnotherChangeWritesIntoIt) {
  ScratchFolder dir;
  FileSet set(FileSetKind::Export, "X", Durability::Deferred);
  ASSERT_TRUE(set.add(dir.file("A.DAT"), "a").ok());
  ASSERT_EQ(ownNamesIn(dir).size(), 1u);
  EXPECT_EQ(recoverFolder(dir.path()).outcome, RecoveryOutcome::Busy);
  EXPECT_EQ(ownNamesIn(dir).size(), 1u);  // its temporary file is still there
  ASSERT_TRUE(set.commit().ok());
  EXPECT_EQ(filesIn(dir), (Files{{"A.DAT", "a"}}));
}

TEST(FileSet, ADroppedSetLeavesNothingAndALaterAddReplacesTheContent) {
  ScratchFolder dir;
  dir.write("A.DAT", "old");
  {
    FileSet set(FileSetKind::Export, "X", Durability::Deferred);
    ASSERT_TRUE(set.add(dir.file("A.DAT"), "new").ok());
    ASSERT_TRUE(set.add(dir.file("B.DAT"), "b").ok());
  }
  EXPECT_EQ(filesIn(dir), (Files{{"A.DAT", "old"}}));
  FileSet set(FileSetKind::Export, "X", Durability::Deferred);
  ASSERT_TRUE(set.add(dir.file("A.DAT"), "first").ok());
  ASSERT_TRUE(set.add(dir.file("a.dat"), "second").ok());  // the same file in another case
  const Result<void, FileError> elsewhere = set.add(dir.file("SUB/C.DAT"), "c");
  ASSERT_FALSE(elsewhere.ok());
  EXPECT_EQ(elsewhere.error().problem, FileProblem::OtherFolder);
  EXPECT_EQ(set.size(), 1u);
  ASSERT_TRUE(set.commit().ok());
  EXPECT_EQ(filesIn(dir), (Files{{"A.DAT", "second"}}));
}

TEST(FileSet, FilesInTwoFoldersAreOneChangeInEach) {
  ScratchFolder dir;
  dir.write("A.DAT", "old a");
  dir.write("SUB/B.DAT", "old b");
  ASSERT_TRUE(writeFilesAtomic({{dir.file("A.DAT"), "new a"}, {dir.file("SUB/B.DAT"), "new b"}}).ok());
  EXPECT_EQ(dir.read("A.DAT"), "new a");
  EXPECT_EQ(dir.read("SUB/B.DAT"), "new b");
  // When the second folder fails, the first one already has its new file,
  // and the failure says so.
  setFileFaults(-1, 2);
  const Result<void, FileSetFailure> written =
      writeFilesAtomic({{dir.file("A.DAT"), "newer a"}, {dir.file("SUB/B.DAT"), "newer b"}});
  setFileFaults(-1, -1);
  ASSERT_FALSE(written.ok());
  EXPECT_EQ(written.error().index, 1u);
  EXPECT_TRUE(written.error().incomplete);
  EXPECT_EQ(dir.read("A.DAT"), "newer a");
  EXPECT_EQ(dir.read("SUB/B.DAT"), "new b");
  EXPECT_TRUE(ownNamesIn(dir).empty());
}

// Every signal that ends the program removes the temporary files of the
// writes in flight.
TEST(Termination, EverySignalRemovesTheTemporaryFilesInFlight) {
  int count = 0;
  const int* signals = terminatingSignals(count);
  ASSERT_GT(count, 20);
  for (int i = 0; i < count; ++i) {
    const int sig = signals[i];
    ScratchFolder dir;
    const int status = inChild([&] {
      std::freopen("/dev/null", "w", stderr);  // a sanitizer's report of the fault signals
      installTerminationHandlers();
      FileSet set(FileSetKind::Export, "X", Durability::Deferred);
      if (!set.add(dir.file("A.DAT"), "a").ok()) ::_exit(5);
      ::raise(sig);
      ::_exit(6);  // skips the set's own clean-up: only the handler may have removed the file
    });
    // A fault signal goes on to the handler before ours, which may be a
    // sanitizer's that ends the process its own way.
    const bool fault = sig == SIGSEGV || sig == SIGBUS || sig == SIGFPE || sig == SIGILL;
    if (fault)
      EXPECT_FALSE(WIFEXITED(status) && WEXITSTATUS(status) == 6) << strsignal(sig);
    else
      EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == sig) << strsignal(sig) << " " << status;
    EXPECT_TRUE(filesIn(dir).empty()) << strsignal(sig);
  }
}

TEST(Termination, AFileOverItsSizeLimitIsAFailedWriteNotAnEnd) {
  ScratchFolder dir;
  dir.write("A.DAT", "old");
  const int status = inChild([&] {
    installTerminationHandlers();
    const rlimit limit{4096, 4096};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    const Result<void, FileError> written = writeFileAtomic(dir.file("A.DAT"), Bytes(10000, 'x'));
    ::_exit(!written.ok() && fileErrorText(written.error()) == "File too large" ? 0 : 7);
  });
  ASSERT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(filesIn(dir), (Files{{"A.DAT", "old"}}));
}

TEST(FileSet, AFullDiskIsNamedAndChangesNothing) {
  SmallDisk disk(64 * 1024);
  if (!disk.mounted()) GTEST_SKIP() << disk.reason();
  const std::string folder = disk.path();
  std::ofstream(folder + "/A.DAT", std::ios::binary) << "old";
  const Result<void, FileSetFailure> written = writeFilesAtomic(
      {{folder + "/A.DAT", Bytes(40000, 'a')}, {folder + "/B.DAT", Bytes(40000, 'b')}}, FileSetKind::Save, "A.DAT");
  ASSERT_FALSE(written.ok());
  EXPECT_EQ(written.error().index, 1u);
  EXPECT_FALSE(written.error().renaming);
  EXPECT_EQ(fileErrorText(written.error().error), "No space left on device");
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(folder)) names.push_back(e.path().filename().string());
  EXPECT_EQ(names, std::vector<std::string>{"A.DAT"});
  std::ifstream in(folder + "/A.DAT", std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "old");
}

}  // namespace
