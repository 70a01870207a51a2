// A change of several files: the temporary files written beside their
// targets, and the commit that puts them in place with its record. Taking a
// change back and finishing it are in folder_steps.cpp, the recovery of a
// killed run's change in folder_recovery.cpp.
//
// Limits: all files of a set lie in one folder; the record names at most
// 4096 files; the folder is held with a shared lock from the first write to
// the end of the commit, so that a recovery never takes a live change for a
// killed one.
#include "platform/file_set.h"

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

#include "platform/folder_steps.h"
#include "platform/save_journal.h"
#include "platform/sha256.h"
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

// Writes content into a new temporary file of the folder; its name in name,
// and where it lies in identity when asked for (its digest is left to the
// caller).
bool writeTemporary(int folder, const Bytes& content, mode_t mode, bool sync, std::string& name, FileError& error,
                    FileIdentity* identity = nullptr) {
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
  struct stat st{};
  if (ok && identity) {
    if (::fstat(fd, &st) == 0) {
      *identity = FileIdentity{static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino),
                               static_cast<uint64_t>(st.st_size), {}};
    } else {
      error = errnoError();
      ok = false;
    }
  }
  if (::close(fd) != 0 && ok) {
    error = errnoError();
    ok = false;
  }
  if (!ok) removeName(folder, name);
  return ok;
}

// The digest of a temporary file as it was written, read back from it.
bool digestOfTemporary(int folder, JournalEntry& entry, FileError& error) {
  const int fd = ::openat(folder, entry.temporary.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) {
    error = errnoError();
    return false;
  }
  const std::optional<std::string> digest = sha256HexOfFile(fd);
  if (!digest) error = errnoError();
  ::close(fd);
  if (!digest) return false;
  entry.written.sha256 = *digest;
  return true;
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
  Result<void, FileSetFailure> fail(size_t index, bool renaming, bool incomplete, const FileError& error,
                                    bool record = false) {
    finished = true;
    return failure(FileSetFailure{index, renaming, incomplete, error, record});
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
  FileIdentity written;
  if (!writeTemporary(s.folderFd, content, mode, s.durability == Durability::Synced, temporary, error, &written))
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
  entry->names.written = written;
  entry->temporaryPath = folder + "/" + temporary;
  entry->slot = trackTemporaryFile(entry->temporaryPath.c_str());
  s.cache.noteCreated(folder, name);
  // Only a set of several files has a record, which holds their digests: a
  // lone file is never hashed, and the first of a set only once a second
  // one comes.
  if (s.entries.size() > 1) {
    entry->names.written.sha256 = sha256Hex(content);
    for (State::Entry& e : s.entries)
      if (e.names.written.sha256.empty() && !digestOfTemporary(s.folderFd, e.names, error)) return failure(error);
  }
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
    return fail(0, false, false, error, true);
  }
  if (!placeNew(folderFd, record, kJournalName)) {
    error = errnoError();
    removeName(folderFd, record);
    discardTemporaries();
    return fail(0, false, false, error, true);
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

void setFileFaults(int failNthWrite, int failNthRename, int killAtRename, int killSignal) {
  gFaultsRead = true;
  gFailWrite = failNthWrite;
  gFailRename = failNthRename;
  gKillAtRename = killAtRename;
  gKillSignal = killSignal;
  gWriteCount = 0;
  gRenameCount = 0;
}


std::string recordPathBeside(const std::string& path) {
  const size_t split = path.find_last_of("\\/");
  return (split == std::string::npos ? std::string() : path.substr(0, split + 1)) + kJournalName;
}
