// The recovery of a change of several files that a killed run left in a
// folder: its record checked, the change finished or taken back, and the
// leftovers of killed writes removed.
//
// Limits:
// - a record is read only when it is a regular file (never through a link)
//   of at most 1 MiB, of the running user, and writable by nobody else: a
//   record that another user could have written is never acted on, whatever
//   it says;
// - every file it names is checked against what the change wrote (device,
//   inode, size, SHA-256) before anything is touched, and only such files are
//   renamed or removed (folder_steps.h);
// - in a folder that others may write into, nothing is removed or renamed:
//   a name looked at could be swapped for another before it is acted on;
// - leftovers are removed only when they are regular files of the user.
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/file_set.h"
#include "platform/folder_steps.h"
#include "platform/save_journal.h"

namespace {

constexpr size_t kMaxJournalBytes = 1 << 20;

// The record under its name, when it is a file the user alone can have written.
std::optional<Bytes> readOwnRecord(int folder, const char* name) {
  return readSmallFile(folder, name, kMaxJournalBytes, FileOwner::UserAlone);
}

// Whether every name of the record holds what its change left there: each
// temporary file gone or the very file it wrote, each second name a file of
// the user, and each new target (one with no old file) gone, still to come,
// or the file the change wrote.
bool namesOnlyItsOwnFiles(int folder, const std::vector<JournalEntry>& entries) {
  for (const JournalEntry& e : entries) {
    const Ownership temporary = ownershipOf(folder, e.temporary, e.written);
    if (temporary == Ownership::Other) return false;
    if (!e.kept.empty()) {
      const Presence kept = presenceOf(folder, e.kept);
      if (kept.present && !isUsersFile(kept)) return false;
    } else if (temporary == Ownership::Absent && ownershipOf(folder, e.target, e.written) == Ownership::Other) {
      return false;
    }
  }
  return true;
}

bool othersMayWrite(int folder) {
  struct stat st{};
  return ::fstat(folder, &st) != 0 || (st.st_mode & (S_IWGRP | S_IWOTH)) != 0;
}

// Temporary files of runs killed while writing, and second names that are
// only another name or a copy of their file: removed. Second names holding
// something else are named in the report.
void removeLeftovers(int fd, FolderRecovery& report) {
  DIR* d = ::fdopendir(::dup(fd));
  if (!d) return;
  std::vector<std::string> temporaries, kept;
  while (dirent* e = ::readdir(d)) {
    const std::string name = e->d_name;
    if (isTemporaryName(name)) temporaries.push_back(name);
    if (isKeptName(name)) kept.push_back(name);
  }
  ::closedir(d);
  for (const std::string& name : temporaries)
    if (isUsersFile(presenceOf(fd, name))) removeName(fd, name);
  for (const std::string& name : kept) {
    const std::string base = name.substr(0, name.size() - std::string(kKeptSuffix).size());
    const Presence copy = presenceOf(fd, name), original = presenceOf(fd, base);
    if (!isUsersFile(copy)) continue;
    if (sameFile(copy, original) || (original.present && sameContent(fd, name, base)))
      removeName(fd, name);
    else
      report.keptCopies.push_back(name);
  }
}

const char* changeWord(FileSetKind kind) {
  switch (kind) {
    case FileSetKind::Save: return "save";
    case FileSetKind::Export: return "export";
    case FileSetKind::Unpack: return "unpack";
  }
  return "save";
}

// The folder as the user gave it, for a line of text: "." for the current one.
std::string folderWords(const std::string& folder) {
  std::string shown = folder;
  while (shown.size() > 1 && (shown.back() == '\\' || shown.back() == '/')) shown.pop_back();
  return shown.empty() ? "." : shown;
}

}  // namespace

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
  const bool shared = othersMayWrite(fd);

  const bool forward = presenceOf(fd, kJournalName).present, undo = presenceOf(fd, kUndoJournalName).present;
  if (forward || undo) {
    const std::optional<Bytes> text =
        forward && undo ? std::nullopt : readOwnRecord(fd, undo ? kUndoJournalName : kJournalName);
    const std::optional<SaveJournal> journal = text ? decodeJournal(*text) : std::nullopt;
    if (!journal || shared || !namesOnlyItsOwnFiles(fd, journal->entries)) {
      report.outcome = RecoveryOutcome::LeftAlone;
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
  if (!shared) removeLeftovers(fd, report);
  ::close(fd);
  return report;
}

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
    case RecoveryOutcome::LeftAlone:
      text = "a recovery record in " + folderWords(folder) + " was left alone: it names files this run did not write";
      break;
  }
  for (const std::string& kept : r.keptCopies) {
    if (!text.empty()) text += "\n";
    text += folder + kept + " holds another copy of " + dropLast(kept, std::string(kKeptSuffix).size()) +
            "; it was left alone.";
  }
  return text;
}
