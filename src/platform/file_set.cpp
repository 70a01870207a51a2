#include "platform/file_set.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <algorithm>
#include <deque>
#include <unordered_map>

#include "platform/save_journal.h"
#include "platform/termination.h"

namespace {

int gWriteCount = 0;
int gRenameCount = 0;
int gFailWrite = -1;
int gFailRename = -1;
int gKillAtRename = -1;
int gKillSignal = SIGKILL;
bool gFaultsRead = false;

void readFaultSettings() {
  if (gFaultsRead) return;
  gFaultsRead = true;
  if (const char* w = std::getenv("OMBRELIX_FAIL_WRITE")) gFailWrite = std::atoi(w);
  if (const char* r = std::getenv("OMBRELIX_FAIL_RENAME")) gFailRename = std::atoi(r);
  if (const char* k = std::getenv("OMBRELIX_KILL_AT_RENAME")) gKillAtRename = std::atoi(k);
  if (const char* s = std::getenv("OMBRELIX_KILL_SIGNAL")) gKillSignal = std::atoi(s);
}

constexpr FileError kInjected{FileProblem::Injected, 0, FileKind::Missing};
constexpr size_t kMaxJournalBytes = 1 << 20;

FileError errnoError() { return systemError(errno); }

// Every rename of a target goes through here, so that the tests can stop or
// fail the Nth one.
bool renameTarget(int folder, const std::string& from, const std::string& to, FileError& error) {
  ++gRenameCount;
  if (gRenameCount == gKillAtRename) ::raise(gKillSignal);
  if (gRenameCount == gFailRename) {
    error = kInjected;
    return false;
  }
  if (::renameat(folder, from.c_str(), folder, to.c_str()) == 0) return true;
  error = errnoError();
  return false;
}

struct Presence {
  bool present = false;
  dev_t device = 0;
  ino_t inode = 0;
  mode_t mode = 0;
  off_t size = 0;
};

Presence presenceOf(int folder, const std::string& name) {
  struct stat st{};
  if (::fstatat(folder, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return {};
  return {true, st.st_dev, st.st_ino, st.st_mode, st.st_size};
}

bool sameFile(const Presence& a, const Presence& b) {
  return a.present && b.present && a.device == b.device && a.inode == b.inode;
}

bool removeName(int folder, const std::string& name, FileError* error = nullptr) {
  if (::unlinkat(folder, name.c_str(), 0) == 0 || errno == ENOENT) return true;
  if (error) *error = errnoError();
  return false;
}

mode_t processUmask() {
  static const mode_t mask = [] {
    const mode_t m = ::umask(0);
    ::umask(m);
    return m;
  }();
  return mask;
}

// Six letters or digits for a temporary name: a generator seeded once from
// the system's randomness, so that a run's names follow no pattern another
// run shares.
std::string randomLetters() {
  static const char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  static uint64_t state = [] {
    uint64_t seed = 0;
    if (::getrandom(&seed, sizeof seed, 0) != static_cast<ssize_t>(sizeof seed))
      seed = static_cast<uint64_t>(::getpid()) * 0x9E3779B97F4A7C15ULL ^ static_cast<uint64_t>(::time(nullptr));
    return seed | 1;
  }();
  std::string s;
  for (int i = 0; i < 6; ++i) {
    // xorshift64*
    state ^= state >> 12;
    state ^= state << 25;
    state ^= state >> 27;
    s += kLetters[((state * 0x2545F4914F6CDD1DULL) >> 40) % 62];
  }
  return s;
}

// A fresh name in the folder that the program may call its own.
int createTemporary(int folder, std::string& name, mode_t mode) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    name = ".ombrelix-" + randomLetters();
    const int fd = ::openat(folder, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  errno = EEXIST;
  return -1;
}

bool writeAll(int fd, const Bytes& content, FileError& error) {
  size_t done = 0;
  while (done < content.size()) {
    const ssize_t w = ::write(fd, content.data() + done, content.size() - done);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) {
      error = w < 0 ? errnoError() : systemError(EIO);
      return false;
    }
    done += static_cast<size_t>(w);
  }
  return true;
}

// Writes content into a new temporary file of the folder; its name in name.
bool writeTemporary(int folder, const Bytes& content, mode_t mode, bool sync, std::string& name, FileError& error) {
  // Created with its final permissions where the umask leaves them whole.
  const bool direct = (mode & ~processUmask() & 07777) == mode;
  const int fd = createTemporary(folder, name, direct ? mode : 0600);
  if (fd < 0) {
    error = errnoError();
    return false;
  }
  bool ok = writeAll(fd, content, error);
  if (ok && !direct && ::fchmod(fd, mode) != 0) {
    error = errnoError();
    ok = false;
  }
  if (ok && sync && ::fsync(fd) != 0) {
    error = errnoError();
    ok = false;
  }
  if (::close(fd) != 0 && ok) {
    error = errnoError();
    ok = false;
  }
  if (!ok) removeName(folder, name);
  return ok;
}

void syncFolder(int folder, Durability durability) {
  if (durability == Durability::Synced)
    ::fsync(folder);
  else
    ::syncfs(folder);
}

// A plain copy of the old file under its second name, for folders that have
// no hard links.
bool copyUnder(int folder, const std::string& from, const std::string& to, bool sync, FileError& error) {
  const int in = ::openat(folder, from.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (in < 0) {
    error = errnoError();
    return false;
  }
  struct stat st{};
  if (::fstat(in, &st) != 0 || !S_ISREG(st.st_mode)) {
    error = systemError(EINVAL);
    ::close(in);
    return false;
  }
  const int out = ::openat(folder, to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, st.st_mode & 07777);
  if (out < 0) {
    error = errnoError();
    ::close(in);
    return false;
  }
  bool ok = true;
  char buf[65536];
  for (;;) {
    const ssize_t n = ::read(in, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      error = errnoError();
      ok = false;
    }
    if (n <= 0) break;
    if (!writeAll(out, Bytes(buf, static_cast<size_t>(n)), error)) {
      ok = false;
      break;
    }
  }
  if (ok && sync && ::fsync(out) != 0) {
    error = errnoError();
    ok = false;
  }
  if (::close(out) != 0 && ok) {
    error = errnoError();
    ok = false;
  }
  ::close(in);
  if (!ok) removeName(folder, to);
  return ok;
}

// Gives the old file of a target its second name; a second name already
// there is used only when it is the same file.
bool keepOldFile(int folder, const std::string& target, const std::string& kept, bool sync, FileError& error) {
  if (::linkat(folder, target.c_str(), folder, kept.c_str(), 0) == 0) return true;
  if (errno == EEXIST) {
    if (sameFile(presenceOf(folder, target), presenceOf(folder, kept))) return true;
    error = FileError{FileProblem::KeptCopyInTheWay, 0, FileKind::Missing};
    return false;
  }
  if (errno == ENOENT) {
    error = errnoError();
    return false;
  }
  // No hard links here (FAT, some network folders): a copy does the same.
  return copyUnder(folder, target, kept, sync, error);
}

struct StepFailure {
  std::string file;
  FileError error;
};

// Puts the old files back. Safe to run again after a run of it was cut
// short: an entry whose second name is gone is back already.
std::optional<StepFailure> rollBack(int folder, const std::vector<JournalEntry>& entries) {
  std::optional<StepFailure> failed;
  for (size_t n = entries.size(); n-- > 0;) {
    const JournalEntry& e = entries[n];
    const Presence temporary = presenceOf(folder, e.temporary), target = presenceOf(folder, e.target);
    FileError error;
    bool ok = true;
    if (!e.kept.empty()) {
      const Presence kept = presenceOf(folder, e.kept);
      if (kept.present) {
        if (sameFile(kept, target))
          ok = removeName(folder, e.kept, &error);
        else if (::renameat(folder, e.kept.c_str(), folder, e.target.c_str()) != 0) {
          error = errnoError();
          ok = false;
        }
      }
    } else if (!temporary.present && target.present) {
      ok = removeName(folder, e.target, &error);  // new in this change
    }
    if (ok && temporary.present) ok = removeName(folder, e.temporary, &error);
    if (!ok && !failed) failed = StepFailure{e.target, error};
  }
  return failed;
}

// Puts the remaining new files in place and drops the second names.
std::optional<StepFailure> rollForward(int folder, const std::vector<JournalEntry>& entries) {
  for (const JournalEntry& e : entries) {
    if (!presenceOf(folder, e.temporary).present) continue;
    if (::renameat(folder, e.temporary.c_str(), folder, e.target.c_str()) != 0)
      return StepFailure{e.target, errnoError()};
  }
  for (const JournalEntry& e : entries) {
    FileError error;
    if (!e.kept.empty() && !removeName(folder, e.kept, &error)) return StepFailure{e.kept, error};
  }
  return std::nullopt;
}

// Whether a change left in its renaming stage can be finished: the renames
// went in order, so the temporary files that are gone must be the first ones,
// their targets there and no longer the old files, and all the others still
// present.
bool canRollForward(int folder, const std::vector<JournalEntry>& entries) {
  size_t renamed = 0;
  while (renamed < entries.size() && !presenceOf(folder, entries[renamed].temporary).present) ++renamed;
  if (renamed == 0) return false;  // renaming never began
  for (size_t i = renamed; i < entries.size(); ++i)
    if (!presenceOf(folder, entries[i].temporary).present) return false;
  for (size_t i = 0; i < renamed; ++i) {
    const Presence target = presenceOf(folder, entries[i].target);
    if (!target.present) return false;
    if (!entries[i].kept.empty() && sameFile(target, presenceOf(folder, entries[i].kept))) return false;
  }
  return true;
}

// Moves a new file to a name that must not exist yet.
bool placeNew(int folder, const std::string& from, const std::string& to) {
  if (::renameat2(folder, from.c_str(), folder, to.c_str(), RENAME_NOREPLACE) == 0) return true;
  if (errno != EINVAL && errno != ENOSYS) return false;
  if (presenceOf(folder, to).present) {
    errno = EEXIST;
    return false;
  }
  return ::renameat(folder, from.c_str(), folder, to.c_str()) == 0;
}

std::optional<Bytes> readSmallFile(int folder, const std::string& name) {
  const int fd = ::openat(folder, name.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  struct stat st{};
  std::optional<Bytes> out;
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && static_cast<size_t>(st.st_size) <= kMaxJournalBytes) {
    Bytes b(static_cast<size_t>(st.st_size), '\0');
    size_t done = 0;
    while (done < b.size()) {
      const ssize_t n = ::read(fd, b.data() + done, b.size() - done);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      done += static_cast<size_t>(n);
    }
    if (done == b.size()) out = std::move(b);
  }
  ::close(fd);
  return out;
}

bool sameContent(int folder, const std::string& a, const std::string& b) {
  const std::optional<Bytes> x = readSmallFile(folder, a), y = readSmallFile(folder, b);
  return x && y && *x == *y;
}

int openFolder(const std::string& host) {
  return ::open(host.empty() ? "." : host.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
}

}  // namespace

struct FileSet::State {
  struct Entry {
    JournalEntry names;
    std::string temporaryPath;  // for the signal handlers
    int slot = -1;
  };
  FileSetKind kind;
  std::string label;
  Durability durability;
  FolderCache cache;
  std::string folder;
  int folderFd = -1;
  std::deque<Entry> entries;  // stays in place: the signal handlers hold the paths
  std::unordered_map<std::string, size_t> byTarget;
  bool finished = false;

  void untrack(Entry& e) {
    untrackTemporaryFile(e.slot);
    e.slot = -1;
  }
  void discardTemporaries() {
    for (Entry& e : entries) {
      untrack(e);
      removeName(folderFd, e.names.temporary);
    }
  }
  std::vector<JournalEntry> journalEntries() const {
    std::vector<JournalEntry> list;
    for (const Entry& e : entries) list.push_back(e.names);
    return list;
  }
  Result<void, FileSetFailure> fail(size_t index, bool renaming, bool incomplete, const FileError& error) {
    finished = true;
    return failure(FileSetFailure{index, renaming, incomplete, error});
  }
  Result<void, FileSetFailure> commitOne();
  Result<void, FileSetFailure> commitMany();
};

FileSet::FileSet(FileSetKind kind, std::string label, Durability durability)
    : state_(std::make_unique<State>()) {
  state_->kind = kind;
  state_->label = std::move(label);
  state_->durability = durability;
}

FileSet::~FileSet() {
  if (!state_->finished) state_->discardTemporaries();
  if (state_->folderFd >= 0) ::close(state_->folderFd);
}

size_t FileSet::size() const { return state_->entries.size(); }

Result<void, FileError> FileSet::add(const std::string& path, const Bytes& content) {
  readFaultSettings();
  State& s = *state_;
  const std::string host = hostPath(path, s.cache);
  const std::string folder = hostFolderOf(host), name = hostNameOf(host);
  if (!isPlainFileName(name) || isOwnName(name)) return failure(systemError(EINVAL));
  if (s.folderFd < 0) {
    s.folderFd = openFolder(folder);
    if (s.folderFd < 0) return failure(errnoError());
    // Shared with other writers; the clean-up of leftovers waits for none.
    ::flock(s.folderFd, LOCK_SH);
    s.folder = folder;
  } else if (folder != s.folder) {
    return failure(FileError{FileProblem::OtherFolder, 0, FileKind::Missing});
  }
  struct stat st{};
  mode_t mode = 0666 & ~processUmask();
  if (::fstatat(s.folderFd, name.c_str(), &st, 0) == 0) {
    if (!S_ISREG(st.st_mode)) return failure(FileError{FileProblem::NotRegular, 0, fileStatus(host).kind});
    mode = st.st_mode & 07777;
  }
  FileError error;
  std::string temporary;
  if (++gWriteCount == gFailWrite) return failure(kInjected);
  if (!writeTemporary(s.folderFd, content, mode, s.durability == Durability::Synced, temporary, error))
    return failure(error);
  State::Entry* entry = nullptr;
  if (const auto known = s.byTarget.find(name); known != s.byTarget.end()) {
    entry = &s.entries[known->second];
    s.untrack(*entry);
    removeName(s.folderFd, entry->names.temporary);
  } else {
    s.byTarget.emplace(name, s.entries.size());
    entry = &s.entries.emplace_back();
    entry->names.target = name;
  }
  entry->names.temporary = temporary;
  entry->temporaryPath = folder + "/" + temporary;
  entry->slot = trackTemporaryFile(entry->temporaryPath.c_str());
  s.cache.noteCreated(folder, name);
  return {};
}

Result<void, FileSetFailure> FileSet::State::commitOne() {
  Entry& e = entries.front();
  FileError error;
  if (!renameTarget(folderFd, e.names.temporary, e.names.target, error)) {
    discardTemporaries();
    return fail(0, true, false, error);
  }
  untrack(e);
  finished = true;
  syncFolder(folderFd, durability);
  return {};
}

Result<void, FileSetFailure> FileSet::State::commitMany() {
  const bool sync = durability == Durability::Synced;
  if (presenceOf(folderFd, kJournalName).present || presenceOf(folderFd, kUndoJournalName).present) {
    discardTemporaries();
    return fail(0, false, false, FileError{FileProblem::UnfinishedSave, 0, FileKind::Missing});
  }
  for (Entry& e : entries)
    if (presenceOf(folderFd, e.names.target).present) e.names.kept = e.names.target + kKeptSuffix;

  // The record first, complete under a temporary name, then under its own.
  const SaveJournal journal{kind, isPlainFileName(label) ? label : entries.front().names.target, journalEntries()};
  FileError error;
  std::string record;
  if (!writeTemporary(folderFd, encodeJournal(journal), 0600 & ~processUmask(), sync, record, error)) {
    discardTemporaries();
    return fail(0, false, false, error);
  }
  if (!placeNew(folderFd, record, kJournalName)) {
    error = errnoError();
    removeName(folderFd, record);
    discardTemporaries();
    return fail(0, false, false, error);
  }
  // From here on the record answers for the temporary files: a run killed
  // now leaves them for the next one to finish or take back.
  for (Entry& e : entries) untrack(e);

  for (size_t i = 0; i < entries.size(); ++i) {
    const JournalEntry& n = entries[i].names;
    if (!n.kept.empty() && !keepOldFile(folderFd, n.target, n.kept, sync, error)) {
      // Nothing is renamed yet: the second names made so far go again.
      for (size_t k = 0; k < i; ++k)
        if (!entries[k].names.kept.empty()) removeName(folderFd, entries[k].names.kept);
      discardTemporaries();
      removeName(folderFd, kJournalName);
      return fail(i, false, false, error);
    }
  }
  if (sync) ::fsync(folderFd);

  for (size_t i = 0; i < entries.size(); ++i) {
    if (renameTarget(folderFd, entries[i].names.temporary, entries[i].names.target, error)) continue;
    // Taken back under the other name of the record, so that a run killed
    // while putting the old files back never finishes the change instead.
    const bool marked = ::renameat(folderFd, kJournalName, folderFd, kUndoJournalName) == 0;
    if (sync) ::fsync(folderFd);
    const std::optional<StepFailure> stuck = rollBack(folderFd, journalEntries());
    if (!stuck) removeName(folderFd, marked ? kUndoJournalName : kJournalName);
    if (sync) ::fsync(folderFd);
    return fail(i, true, stuck.has_value(), error);
  }
  syncFolder(folderFd, durability);
  for (const Entry& e : entries)
    if (!e.names.kept.empty()) removeName(folderFd, e.names.kept);
  removeName(folderFd, kJournalName);
  if (sync) ::fsync(folderFd);
  finished = true;
  return {};
}

Result<void, FileSetFailure> FileSet::commit() {
  State& s = *state_;
  if (s.finished) return {};
  if (s.entries.empty()) {
    s.finished = true;
    return {};
  }
  return s.entries.size() == 1 ? s.commitOne() : s.commitMany();
}

Result<void, FileError> writeFileAtomic(const std::string& path, const Bytes& content, Durability durability) {
  FileSet set(FileSetKind::Save, "", durability);
  if (Result<void, FileError> added = set.add(path, content); !added) return added;
  if (Result<void, FileSetFailure> done = set.commit(); !done) return failure(done.error().error);
  return {};
}

Result<void, FileSetFailure> writeFilesAtomic(const std::vector<std::pair<std::string, Bytes>>& files,
                                              FileSetKind kind, const std::string& label, Durability durability) {
  // One change per folder (a typed name may lead into another one), all
  // written before any is put in place.
  std::vector<std::string> folders;
  std::vector<std::unique_ptr<FileSet>> sets;
  std::vector<std::vector<size_t>> members;
  // Names looked up in folders read once: hundreds of new files would read
  // the folder once each.
  FolderCache cache;
  for (size_t i = 0; i < files.size(); ++i) {
    const std::string folder = hostFolderOf(hostPath(files[i].first, cache));
    size_t g = 0;
    while (g < folders.size() && folders[g] != folder) ++g;
    if (g == folders.size()) {
      folders.push_back(folder);
      sets.push_back(std::make_unique<FileSet>(kind, label, durability));
      members.emplace_back();
    }
    if (Result<void, FileError> added = sets[g]->add(files[i].first, files[i].second); !added)
      return failure(FileSetFailure{i, false, false, added.error()});
    members[g].push_back(i);
  }
  for (size_t g = 0; g < sets.size(); ++g) {
    Result<void, FileSetFailure> done = sets[g]->commit();
    if (done) continue;
    FileSetFailure f = done.error();
    f.index = members[g][std::min(f.index, members[g].size() - 1)];
    f.incomplete = f.incomplete || g > 0;  // the folders before it have their new files
    for (size_t later = g + 1; later < sets.size(); ++later) sets[later].reset();
    return failure(f);
  }
  return {};
}

FolderRecovery recoverFolder(const std::string& folder) {
  FolderRecovery report;
  report.folder = hostPath(folder);
  if (report.folder.empty()) report.folder = ".";
  const int fd = openFolder(report.folder);
  if (fd < 0) return report;
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK) {
    report.outcome = RecoveryOutcome::Busy;
    ::close(fd);
    return report;
  }

  const bool forward = presenceOf(fd, kJournalName).present, undo = presenceOf(fd, kUndoJournalName).present;
  if (forward || undo) {
    const std::optional<Bytes> text = forward && undo ? std::nullopt : readSmallFile(fd, undo ? kUndoJournalName : kJournalName);
    const std::optional<SaveJournal> journal = text ? decodeJournal(*text) : std::nullopt;
    if (!journal) {
      report.outcome = RecoveryOutcome::UnreadableRecord;
      ::close(fd);
      return report;
    }
    report.kind = journal->kind;
    report.label = journal->label;
    const bool finish = !undo && canRollForward(fd, journal->entries);
    const std::optional<StepFailure> stuck = finish ? rollForward(fd, journal->entries) : rollBack(fd, journal->entries);
    ::fsync(fd);
    if (stuck) {
      // The record stays, so that the next run tries again.
      report.outcome = RecoveryOutcome::Incomplete;
      report.file = stuck->file;
      report.error = stuck->error;
      ::close(fd);
      return report;
    }
    report.outcome = finish ? RecoveryOutcome::RolledForward : RecoveryOutcome::RolledBack;
    removeName(fd, undo ? kUndoJournalName : kJournalName);
    ::fsync(fd);
  }

  // Leftovers no record names: temporary files of runs killed while writing,
  // and second names that are only another name of their file.
  if (DIR* d = ::fdopendir(::dup(fd))) {
    std::vector<std::string> temporaries, kept;
    while (dirent* e = ::readdir(d)) {
      const std::string name = e->d_name;
      if (isTemporaryName(name)) temporaries.push_back(name);
      if (isKeptName(name)) kept.push_back(name);
    }
    ::closedir(d);
    for (const std::string& name : temporaries)
      if (S_ISREG(presenceOf(fd, name).mode)) removeName(fd, name);
    for (const std::string& name : kept) {
      const std::string base = name.substr(0, name.size() - std::string(kKeptSuffix).size());
      const Presence copy = presenceOf(fd, name), original = presenceOf(fd, base);
      if (!S_ISREG(copy.mode)) continue;
      if (sameFile(copy, original) || (original.present && copy.size == original.size && sameContent(fd, name, base)))
        removeName(fd, name);
      else
        report.keptCopies.push_back(name);
    }
  }
  ::close(fd);
  return report;
}

void setFileFaults(int failNthWrite, int failNthRename, int killAtRename, int killSignal) {
  gFaultsRead = true;
  gFailWrite = failNthWrite;
  gFailRename = failNthRename;
  gKillAtRename = killAtRename;
  gKillSignal = killSignal;
  gWriteCount = 0;
  gRenameCount = 0;
}

namespace {

const char* changeWord(FileSetKind kind) {
  switch (kind) {
    case FileSetKind::Save: return "save";
    case FileSetKind::Export: return "export";
    case FileSetKind::Unpack: return "unpack";
  }
  return "save";
}

}  // namespace

std::string recoveryReport(const FolderRecovery& r, const std::string& folder) {
  const std::string last = std::string("The last ") + changeWord(r.kind) + " of " + r.label + " was interrupted";
  std::string text;
  switch (r.outcome) {
    case RecoveryOutcome::Nothing:
    case RecoveryOutcome::Busy: break;
    case RecoveryOutcome::RolledForward: text = last + ": the new files were put in place."; break;
    case RecoveryOutcome::RolledBack: text = last + ": the old files were kept."; break;
    case RecoveryOutcome::Incomplete: {
      const std::string cause = fileErrorText(r.error);
      text = last + " and could not be put right (" + folder + r.file + (cause.empty() ? "" : ": " + cause) +
             "); the next start tries again.";
      break;
    }
    case RecoveryOutcome::UnreadableRecord:
      text = folder + kJournalName + " is no save record this program can read; it was left alone.";
      break;
  }
  for (const std::string& kept : r.keptCopies) {
    if (!text.empty()) text += "\n";
    text += folder + kept + " holds another copy of " + dropLast(kept, std::string(kKeptSuffix).size()) +
            "; it was left alone.";
  }
  return text;
}
