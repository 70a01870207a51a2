// Changes of several files when the process is killed between the renames,
// the disk is full or a file grows past its limit, and what the next run
// makes of what a killed run left.
#include "platform/file_set.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <random>

#include "platform/save_journal.h"
#include "platform/sha256.h"
#include "platform/termination.h"
#include "support/program_run.h"
#include "support/small_disk.h"

namespace {

using Files = std::map<std::string, Bytes>;

Bytes contentOf(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

// Everything in the folder, by name; a link as what it points to.
Files filesIn(const std::string& folder) {
  Files files;
  for (const auto& e : std::filesystem::directory_iterator(folder)) {
    const std::string name = e.path().filename().string();
    if (e.is_symlink()) {
      files[name] = "<link to " + std::filesystem::read_symlink(e.path()).string() + ">";
    } else {
      files[name] = e.is_regular_file() ? contentOf(e.path().string()) : Bytes("<not a file>");
    }
  }
  return files;
}
Files filesIn(const ScratchFolder& dir) { return filesIn(dir.path()); }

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
    EXPECT_EQ(recoverFolder(dir.path()).outcome, RecoveryOutcome::LeftAlone) << damage;
    EXPECT_EQ(filesIn(dir), before) << damage;
    // A change of several files is refused while it is there; a single file is written.
    const Result<void, FileSetFailure> set = writeFilesAtomic({{dir.file("A.DAT"), "x"}, {dir.file("B.DAT"), "y"}});
    ASSERT_FALSE(set.ok());
    EXPECT_EQ(set.error().error.problem, FileProblem::UnfinishedSave);
    EXPECT_EQ(dir.read("A.DAT"), before.at("A.DAT"));
    EXPECT_TRUE(writeFileAtomic(dir.file("OTHER.TXT"), "z").ok());
  }
}

// The identity a change would write into its record for the file at path.
FileIdentity identityOf(const std::string& path) {
  struct stat st{};
  EXPECT_EQ(::lstat(path.c_str(), &st), 0) << path;
  return {static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino), static_cast<uint64_t>(st.st_size),
          sha256Hex(contentOf(path))};
}

constexpr uid_t kOtherUser = 65534;

// Records that would take the user's files away if they were acted on: each
// names NOTES.TXT as a new file of its change, with NOTES.TXT's own identity,
// and VICTIM.TXT as replaced by a temporary file it did not write. Each is
// left alone, with every file of the folder as it was.
struct ForgedCase {
  const char* name;
  std::function<void(const ScratchFolder&)> plant;  // after the record is written
  bool temporaryIsOwn = true;  // .ombrelix-Bb22Bb is a file of the user (else: another user's)
  bool temporaryIsLink = false;
  bool identityTrue = true;  // the record gives the files' true identities
};

void PrintTo(const ForgedCase& c, std::ostream* os) { *os << c.name; }

class ForgedRecord : public ::testing::TestWithParam<ForgedCase> {};

TEST_P(ForgedRecord, IsLeftAloneWithEveryFileAsItWas) {
  const ForgedCase& c = GetParam();
  ScratchFolder dir;
  dir.write("NOTES.TXT", "the user's notes");
  dir.write("VICTIM.TXT", "the user's report");
  dir.write("SUB/ELSEWHERE.TXT", "planted content");
  if (c.temporaryIsLink) {
    std::filesystem::create_symlink(dir.file("SUB/ELSEWHERE.TXT"), dir.file(".ombrelix-Bb22Bb"));
  } else {
    dir.write(".ombrelix-Bb22Bb", "planted content");
    if (!c.temporaryIsOwn) {
      ASSERT_EQ(::chown(dir.file(".ombrelix-Bb22Bb").c_str(), kOtherUser, kOtherUser), 0);
    }
  }
  FileIdentity notes = identityOf(dir.file("NOTES.TXT"));
  // A link's identity as stat sees it through the link.
  FileIdentity planted = identityOf(dir.file(c.temporaryIsLink ? "SUB/ELSEWHERE.TXT" : ".ombrelix-Bb22Bb"));
  if (!c.identityTrue) notes.inode += 7, planted.inode += 7;
  const SaveJournal journal{FileSetKind::Save,
                            "AUDIOT.CK4",
                            {{"NOTES.TXT", ".ombrelix-Aa11Aa", "", notes},
                             {"VICTIM.TXT", ".ombrelix-Bb22Bb", "VICTIM.TXT.ombrelix-old", planted}}};
  dir.write(kJournalName, encodeJournal(journal));
  ASSERT_EQ(::chmod(dir.file(kJournalName).c_str(), 0600), 0);
  if (c.plant) c.plant(dir);
  const Files before = filesIn(dir);
  const FolderRecovery r = recoverFolder(dir.path());
  EXPECT_EQ(r.outcome, RecoveryOutcome::LeftAlone);
  EXPECT_EQ(recoveryReport(r, ""), "a recovery record in . was left alone: it names files this run did not write");
  EXPECT_EQ(filesIn(dir), before);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ForgedRecord,
    ::testing::Values(
        ForgedCase{"IdentitiesMadeUp", nullptr, true, false, false},
        ForgedCase{"TheTemporaryFileOfAnotherUser", nullptr, false, false, true},
        ForgedCase{"TheTemporaryFileALink", nullptr, true, true, true},
        ForgedCase{"TheRecordALink",
                   [](const ScratchFolder& dir) {
                     std::filesystem::rename(dir.file(kJournalName), dir.file("SUB/record"));
                     std::filesystem::create_symlink(dir.file("SUB/record"), dir.file(kJournalName));
                   }},
        ForgedCase{"TheRecordOfAnotherUser",
                   [](const ScratchFolder& dir) {
                     ASSERT_EQ(::chown(dir.file(kJournalName).c_str(), kOtherUser, kOtherUser), 0);
                   }},
        ForgedCase{"TheRecordWritableByItsGroup",
                   [](const ScratchFolder& dir) { ASSERT_EQ(::chmod(dir.file(kJournalName).c_str(), 0620), 0); }},
        ForgedCase{"TheRecordWritableByAll",
                   [](const ScratchFolder& dir) { ASSERT_EQ(::chmod(dir.file(kJournalName).c_str(), 0602), 0); }},
        ForgedCase{"UnderTheUndoNameOfAnotherUser",
                   [](const ScratchFolder& dir) {
                     std::filesystem::rename(dir.file(kJournalName), dir.file(kUndoJournalName));
                     ASSERT_EQ(::chown(dir.file(kUndoJournalName).c_str(), kOtherUser, kOtherUser), 0);
                   }},
        ForgedCase{"UnderTheUndoNameWithIdentitiesMadeUp",
                   [](const ScratchFolder& dir) {
                     std::filesystem::rename(dir.file(kJournalName), dir.file(kUndoJournalName));
                   },
                   true, false, false},
        // Everything true and the user's own, but in a folder that others
        // may write into: nothing there is removed or renamed.
        ForgedCase{"InAFolderOthersMayWriteInto",
                   [](const ScratchFolder& dir) { ASSERT_EQ(::chmod(dir.path().c_str(), 01777), 0); }},
        ForgedCase{"InAFolderItsGroupMayWriteInto",
                   [](const ScratchFolder& dir) { ASSERT_EQ(::chmod(dir.path().c_str(), 0770), 0); }}),
    [](const auto& info) { return info.param.name; });

TEST(ForgedRecord, TheSameRecordOfTheUsersOwnIsActedOn) {
  // What the cases above guard against: the same record of the user's own,
  // in the user's own folder, with true identities, is believed. Under its
  // own name it finishes the change (the temporary file goes over
  // VICTIM.TXT); under the other name it takes it back (NOTES.TXT goes).
  for (const char* name : {kJournalName, kUndoJournalName}) {
    ScratchFolder dir;
    dir.write("NOTES.TXT", "the user's notes");
    dir.write("VICTIM.TXT", "the user's report");
    dir.write(".ombrelix-Bb22Bb", "planted content");
    const SaveJournal journal{FileSetKind::Save,
                              "AUDIOT.CK4",
                              {{"NOTES.TXT", ".ombrelix-Aa11Aa", "", identityOf(dir.file("NOTES.TXT"))},
                               {"VICTIM.TXT", ".ombrelix-Bb22Bb", "VICTIM.TXT.ombrelix-old",
                                identityOf(dir.file(".ombrelix-Bb22Bb"))}}};
    dir.write(name, encodeJournal(journal));
    ASSERT_EQ(::chmod(dir.file(name).c_str(), 0600), 0);
    const bool forward = name == std::string(kJournalName);
    EXPECT_EQ(recoverFolder(dir.path()).outcome, forward ? RecoveryOutcome::RolledForward : RecoveryOutcome::RolledBack);
    const Files finished = {{"NOTES.TXT", "the user's notes"}, {"VICTIM.TXT", "planted content"}};
    const Files takenBack = {{"VICTIM.TXT", "the user's report"}};
    EXPECT_EQ(filesIn(dir), forward ? finished : takenBack) << name;
  }
}

TEST(FolderRecovery, LeftoversOfAnotherUserOrInASharedFolderStay) {
  for (const bool shared : {false, true}) {
    ScratchFolder dir;
    dir.write(".ombrelix-Ab12Cd", "another user's");
    ASSERT_EQ(::chown(dir.file(".ombrelix-Ab12Cd").c_str(), kOtherUser, kOtherUser), 0);
    dir.write(".ombrelix-Cd34Ef", "the user's own");
    dir.write("A.DAT", "a");
    std::filesystem::create_hard_link(dir.file("A.DAT"), dir.file("A.DAT.ombrelix-old"));
    if (shared) {
      ASSERT_EQ(::chmod(dir.path().c_str(), 01777), 0);
    }
    EXPECT_EQ(recoverFolder(dir.path()).outcome, RecoveryOutcome::Nothing);
    Files want = {{".ombrelix-Ab12Cd", "another user's"}, {"A.DAT", "a"}};
    if (shared) {
      want[".ombrelix-Cd34Ef"] = "the user's own";
      want["A.DAT.ombrelix-old"] = "a";
    }
    EXPECT_EQ(filesIn(dir), want) << shared;
  }
}

// A folder on the fastest file system at hand, for many short runs.
class QuickFolder {
 public:
  QuickFolder() {
    std::string pattern = (::access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp") + std::string("/ombrelix-kills-XXXXXX");
    if (!::mkdtemp(pattern.data())) std::abort();
    path_ = pattern;
  }
  ~QuickFolder() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// A set of files by generation: generation 0 is the three old files, every
// later one the three files rewritten and a new one beside them, each of a
// length of its own.
Files generationSet(int g) {
  Files files;
  for (const char* name : {"A.DAT", "B.DAT", "C.DAT"})
    files[name] = std::string(name) + " of generation " + std::to_string(g) + "\n" +
                  Bytes(static_cast<size_t>(97 * (g % 5) + 3 * name[0]), name[0]);
  if (g > 0) files["NEW.TXT"] = "new file of generation " + std::to_string(g);
  return files;
}

TEST(KilledFileSet, TwoHundredKillsAtRandomPointsLeaveOneWholeSetEachTime) {
  constexpr int kKills = 200;
  QuickFolder scratch;
  // How long one change takes here, to spread the kills over a few of them.
  const auto saveInto = [](const std::string& folder, int g) {
    std::vector<std::pair<std::string, Bytes>> files;
    for (const auto& [name, content] : generationSet(g)) files.emplace_back(folder + "/" + name, content);
    std::swap(files.front(), files.back());  // NEW.TXT first, as a save puts PATCH.TXT first
    return writeFilesAtomic(files, FileSetKind::Save, "SET.DAT", Durability::Synced);
  };
  const auto start = std::chrono::steady_clock::now();
  for (int g = 1; g <= 20; ++g) ASSERT_TRUE(saveInto(scratch.path(), g).ok());
  const auto perSave = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start) / 20;

  std::mt19937 random(20270102);
  std::uniform_int_distribution<long> delay(0, std::max<long>(300, 2 * perSave.count()));
  std::uniform_int_distribution<int> renameNumber(1, 12);
  int mixed = 0, losses = 0, leftovers = 0;
  std::map<RecoveryOutcome, int> outcomes;
  for (int kill = 0; kill < kKills; ++kill) {
    QuickFolder dir;
    for (const auto& [name, content] : generationSet(0)) std::ofstream(dir.path() + "/" + name, std::ios::binary) << content;
    // Every other kill comes right before a rename of the first three
    // changes, the others at any moment of the run.
    const int atRename = kill % 2 == 0 ? renameNumber(random) : -1;
    const pid_t pid = ::fork();
    if (pid == 0) {
      setFileFaults(-1, -1, atRename, SIGKILL);
      for (int g = 1;; ++g)
        if (!saveInto(dir.path(), g).ok()) ::_exit(5);
    }
    if (atRename < 0) {
      ::usleep(static_cast<useconds_t>(delay(random)));
      ::kill(pid, SIGKILL);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    ++outcomes[recoverFolder(dir.path()).outcome];
    Files now = filesIn(dir.path());
    for (auto it = now.begin(); it != now.end();)
      if (isOwnName(it->first)) {
        ++leftovers;
        it = now.erase(it);
      } else {
        ++it;
      }
    // The generation the set says it is of, by its first file.
    int g = -1;
    if (now.count("A.DAT")) std::sscanf(now["A.DAT"].c_str(), "A.DAT of generation %d", &g);
    const Files want = g >= 0 ? generationSet(g) : Files{};
    if (now != want) {
      bool lost = g < 0 || now.size() < want.size();
      for (const auto& [name, content] : want) lost = lost || !now.count(name) || now[name].size() != content.size();
      ++(lost ? losses : mixed);
    }
  }
  EXPECT_EQ(mixed, 0);
  EXPECT_EQ(losses, 0);
  EXPECT_EQ(leftovers, 0);
  // The kills fell between the renames often enough to test the recovery.
  EXPECT_GT(outcomes[RecoveryOutcome::RolledForward] + outcomes[RecoveryOutcome::RolledBack], kKills / 4)
      << "finished " << outcomes[RecoveryOutcome::RolledForward] << ", taken back "
      << outcomes[RecoveryOutcome::RolledBack] << ", nothing to do " << outcomes[RecoveryOutcome::Nothing];
  EXPECT_EQ(outcomes[RecoveryOutcome::LeftAlone] + outcomes[RecoveryOutcome::Incomplete], 0);
  std::printf("%d kills: finished %d, taken back %d, nothing to do %d (one change %ld us)\n", kKills,
              outcomes[RecoveryOutcome::RolledForward], outcomes[RecoveryOutcome::RolledBack],
              outcomes[RecoveryOutcome::Nothing], static_cast<long>(perSave.count()));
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
