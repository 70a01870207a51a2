#include "platform/folder_steps.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "platform/sha256.h"

namespace {

const FileError kNotOwnFile{FileProblem::NotOwnFile, 0, FileKind::Missing};

}  // namespace

Presence presenceOf(int folder, const std::string& name) {
  struct stat st{};
  if (::fstatat(folder, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return {};
  return {true, st.st_dev, st.st_ino, st.st_mode, st.st_uid, st.st_size};
}

bool sameFile(const Presence& a, const Presence& b) {
  return a.present && b.present && a.device == b.device && a.inode == b.inode;
}

bool isUsersFile(const Presence& p) { return p.present && S_ISREG(p.mode) && p.owner == ::geteuid(); }

FileError errnoError() { return systemError(errno); }

bool removeName(int folder, const std::string& name, FileError* error) {
  if (::unlinkat(folder, name.c_str(), 0) == 0 || errno == ENOENT) return true;
  if (error) *error = errnoError();
  return false;
}

bool placeNew(int folder, const std::string& from, const std::string& to) {
  if (::renameat2(folder, from.c_str(), folder, to.c_str(), RENAME_NOREPLACE) == 0) return true;
  if (errno != EINVAL && errno != ENOSYS) return false;
  if (presenceOf(folder, to).present) {
    errno = EEXIST;
    return false;
  }
  return ::renameat(folder, from.c_str(), folder, to.c_str()) == 0;
}

std::optional<Bytes> readSmallFile(int folder, const std::string& name, size_t maxBytes, FileOwner owner) {
  const int fd = ::openat(folder, name.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  struct stat st{};
  std::optional<Bytes> out;
  const auto owned = [&st, owner] {
    return owner == FileOwner::Anyone || (st.st_uid == ::geteuid() && (st.st_mode & (S_IWGRP | S_IWOTH)) == 0);
  };
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && static_cast<size_t>(st.st_size) <= maxBytes && owned()) {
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
  constexpr size_t kMaxCompared = size_t{1} << 30;
  const Presence pa = presenceOf(folder, a), pb = presenceOf(folder, b);
  if (!S_ISREG(pa.mode) || !S_ISREG(pb.mode) || pa.size != pb.size) return false;
  const std::optional<Bytes> x = readSmallFile(folder, a, kMaxCompared), y = readSmallFile(folder, b, kMaxCompared);
  return x && y && *x == *y;
}

int openFolder(const std::string& host) {
  return ::open(host.empty() ? "." : host.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
}

Ownership ownershipOf(int folder, const std::string& name, const FileIdentity& written) {
  const Presence p = presenceOf(folder, name);
  if (!p.present) return Ownership::Absent;
  if (!isUsersFile(p) || static_cast<uint64_t>(p.device) != written.device ||
      static_cast<uint64_t>(p.inode) != written.inode || static_cast<uint64_t>(p.size) != written.size)
    return Ownership::Other;
  // The content is read from the file looked at: a name swapped meanwhile
  // for a link or another file is not followed to it.
  const int fd = ::openat(folder, name.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return Ownership::Other;
  struct stat st{};
  const bool same = ::fstat(fd, &st) == 0 && st.st_dev == p.device && st.st_ino == p.inode;
  const std::optional<std::string> digest = same ? sha256HexOfFile(fd) : std::nullopt;
  ::close(fd);
  return digest && *digest == written.sha256 ? Ownership::Written : Ownership::Other;
}

std::optional<StepFailure> rollBack(int folder, const std::vector<JournalEntry>& entries) {
  std::optional<StepFailure> failed;
  for (size_t n = entries.size(); n-- > 0;) {
    const JournalEntry& e = entries[n];
    const Ownership temporary = ownershipOf(folder, e.temporary, e.written);
    const Ownership target = ownershipOf(folder, e.target, e.written);
    FileError error;
    bool ok = true;
    if (!e.kept.empty()) {
      const Presence kept = presenceOf(folder, e.kept);
      if (kept.present) {
        if (!isUsersFile(kept)) {
          error = kNotOwnFile;
          ok = false;
        } else if (target == Ownership::Other) {
          // Not replaced yet: the second name goes when it is only another
          // name (or a copy) of the old file; anything else stays.
          if (sameFile(kept, presenceOf(folder, e.target)) || sameContent(folder, e.kept, e.target)) {
            ok = removeName(folder, e.kept, &error);
          } else {
            error = kNotOwnFile;
            ok = false;
          }
        } else if (::renameat(folder, e.kept.c_str(), folder, e.target.c_str()) != 0) {
          // The target is the change's new file, or gone: the old one comes back.
          error = errnoError();
          ok = false;
        }
      }
    } else if (target == Ownership::Written) {
      ok = removeName(folder, e.target, &error);  // new in this change, and the very file it wrote
    }
    if (ok && temporary == Ownership::Written) ok = removeName(folder, e.temporary, &error);
    if (!ok && !failed) failed = StepFailure{e.target, error};
  }
  return failed;
}

std::optional<StepFailure> rollForward(int folder, const std::vector<JournalEntry>& entries) {
  for (const JournalEntry& e : entries) {
    if (ownershipOf(folder, e.temporary, e.written) != Ownership::Written) continue;
    if (::renameat(folder, e.temporary.c_str(), folder, e.target.c_str()) != 0)
      return StepFailure{e.target, errnoError()};
  }
  for (const JournalEntry& e : entries) {
    if (e.kept.empty()) continue;
    const Presence kept = presenceOf(folder, e.kept);
    if (!kept.present) continue;
    FileError error = kNotOwnFile;
    if (!isUsersFile(kept) || !removeName(folder, e.kept, &error)) return StepFailure{e.kept, error};
  }
  return std::nullopt;
}

bool canRollForward(int folder, const std::vector<JournalEntry>& entries) {
  size_t renamed = 0;
  while (renamed < entries.size() && ownershipOf(folder, entries[renamed].temporary, entries[renamed].written) ==
                                         Ownership::Absent &&
         ownershipOf(folder, entries[renamed].target, entries[renamed].written) == Ownership::Written)
    ++renamed;
  if (renamed == 0) return false;  // renaming never began
  for (size_t i = renamed; i < entries.size(); ++i)
    if (ownershipOf(folder, entries[i].temporary, entries[i].written) != Ownership::Written) return false;
  return true;
}
