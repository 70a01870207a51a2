#include "platform/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

bool exists(const std::string& p) {
  struct stat st{};
  return ::lstat(p.c_str(), &st) == 0;
}

std::string joined(const std::string& dir, const std::string& name) {
  return dir.empty() ? name : (dir == "/" ? "/" + name : dir + "/" + name);
}

// The entry of dir whose name equals want ignoring case, or want itself.
std::string matchComponent(const std::string& dir, const std::string& want) {
  if (exists(joined(dir, want))) return want;
  DIR* d = ::opendir(dir.empty() ? "." : dir.c_str());
  if (!d) return want;
  std::string found = want;
  const std::string key = upperCase(want);
  while (dirent* e = ::readdir(d)) {
    if (upperCase(e->d_name) == key) {
      found = e->d_name;
      break;
    }
  }
  ::closedir(d);
  return found;
}

template <typename Match>
std::string resolvePath(const std::string& path, Match match) {
  std::string p = path;
  for (auto& c : p)
    if (c == '\\') c = '/';
  std::string out;
  size_t i = 0;
  if (!p.empty() && p[0] == '/') {
    out = "/";
    i = 1;
  }
  while (i <= p.size()) {
    size_t j = p.find('/', i);
    if (j == std::string::npos) j = p.size();
    std::string comp = p.substr(i, j - i);
    if (!comp.empty()) {
      std::string m = (comp == "." || comp == "..") ? comp : match(out, comp);
      if (out.empty() || out == "/")
        out += m;
      else
        out += "/" + m;
    }
    i = j + 1;
  }
  return out.empty() ? p : out;
}

FileKind kindOf(mode_t mode) {
  if (S_ISREG(mode)) return FileKind::Regular;
  if (S_ISDIR(mode)) return FileKind::Folder;
  if (S_ISFIFO(mode)) return FileKind::Fifo;
  if (S_ISSOCK(mode)) return FileKind::Socket;
  if (S_ISCHR(mode)) return FileKind::CharacterDevice;
  if (S_ISBLK(mode)) return FileKind::BlockDevice;
  return FileKind::Other;
}

FileError notRegular(FileKind kind) { return FileError{FileProblem::NotRegular, 0, kind}; }

}  // namespace

FileError systemError(int errorNumber) { return FileError{FileProblem::System, errorNumber, FileKind::Missing}; }

std::string fileKindWords(FileKind kind) {
  switch (kind) {
    case FileKind::Missing: return "missing";
    case FileKind::Regular: return "a regular file";
    case FileKind::Folder: return "a folder";
    case FileKind::Fifo: return "a FIFO (named pipe)";
    case FileKind::Socket: return "a socket";
    case FileKind::CharacterDevice: return "a character device";
    case FileKind::BlockDevice: return "a block device";
    case FileKind::SymbolicLink: return "a symbolic link";
    case FileKind::Other: break;
  }
  return "a special file";
}

std::string fileErrorText(const FileError& error) {
  switch (error.problem) {
    case FileProblem::System: return std::strerror(error.errorNumber);
    case FileProblem::NotRegular: return "it is " + fileKindWords(error.kind) + ", not a regular file";
    case FileProblem::NotFolder: return "it is " + fileKindWords(error.kind) + ", not a folder";
    case FileProblem::OtherFolder: return "the files of one change must lie in one folder";
    case FileProblem::UnfinishedSave: return "the folder holds the record of an unfinished save (.ombrelix-journal)";
    case FileProblem::KeptCopyInTheWay:
      return "an older copy of the file (NAME.ombrelix-old) is in the way; move it away first";
    case FileProblem::NotOwnFile: return "it holds a file that the change did not write";
    case FileProblem::Injected: break;
  }
  return {};
}

FileStatus fileStatus(const std::string& path) {
  FileStatus status;
  struct stat st{};
  if (::stat(hostPath(path).c_str(), &st) != 0) {
    if (errno != ENOENT && errno != ENOTDIR) status.errorNumber = errno;
    return status;
  }
  status.kind = kindOf(st.st_mode);
  status.size = static_cast<int64_t>(st.st_size);
  return status;
}

FolderCache::Listing& FolderCache::listing(const std::string& folder) {
  const auto found = folders_.find(folder);
  if (found != folders_.end()) return found->second;
  Listing& l = folders_[folder];
  if (DIR* d = ::opendir(folder.empty() ? "." : folder.c_str())) {
    while (dirent* e = ::readdir(d)) {
      l.exact.insert(e->d_name);
      l.byUpperCase.emplace(upperCase(e->d_name), e->d_name);
    }
    ::closedir(d);
  }
  return l;
}

std::optional<std::string> FolderCache::find(const std::string& folder, const std::string& name) {
  Listing& l = listing(folder);
  if (l.exact.count(name)) return name;
  const auto found = l.byUpperCase.find(upperCase(name));
  if (found == l.byUpperCase.end()) return std::nullopt;
  return found->second;
}

void FolderCache::noteCreated(const std::string& folder, const std::string& name) {
  Listing& l = listing(folder);
  l.exact.insert(name);
  l.byUpperCase.emplace(upperCase(name), name);
}

std::string hostPath(const std::string& path) { return resolvePath(path, matchComponent); }

std::string hostPath(const std::string& path, FolderCache& cache) {
  return resolvePath(path, [&cache](const std::string& dir, const std::string& want) {
    return cache.find(dir, want).value_or(want);
  });
}

std::string hostFolderOf(const std::string& host) {
  const size_t slash = host.rfind('/');
  return slash == std::string::npos ? "." : (slash == 0 ? "/" : host.substr(0, slash));
}

std::string hostNameOf(const std::string& host) {
  const size_t slash = host.rfind('/');
  return slash == std::string::npos ? host : host.substr(slash + 1);
}

int64_t fileLength(const std::string& path) {
  const FileStatus status = fileStatus(path);
  return status.kind == FileKind::Regular ? status.size : -1;
}

bool fileExists(const std::string& path) { return fileLength(path) > 0; }

Result<Bytes, FileError> readRegularFile(const std::string& path, Links links) {
  const std::string host = hostPath(path);
  // Looked at before it is opened: opening a FIFO or a device can wait or do
  // something of its own.
  struct stat st{};
  if ((links == Links::Refuse ? ::lstat(host.c_str(), &st) : ::stat(host.c_str(), &st)) != 0)
    return failure(systemError(errno));
  if (S_ISLNK(st.st_mode)) return failure(notRegular(FileKind::SymbolicLink));
  if (!S_ISREG(st.st_mode)) return failure(notRegular(kindOf(st.st_mode)));
  // A link put in its place meanwhile is not followed either.
  const int fd = ::open(host.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC |
                                          (links == Links::Refuse ? O_NOFOLLOW : 0));
  if (fd < 0 && errno == ELOOP && links == Links::Refuse) return failure(notRegular(FileKind::SymbolicLink));
  if (fd < 0) return failure(systemError(errno));
  // It may have been swapped for something else in between.
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    const FileError error = S_ISREG(st.st_mode) ? systemError(errno) : notRegular(kindOf(st.st_mode));
    ::close(fd);
    return failure(error);
  }
  Bytes out(static_cast<size_t>(st.st_size), '\0');
  size_t done = 0;
  while (done < out.size()) {
    const ssize_t n = ::read(fd, out.data() + done, out.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      const int e = errno;
      ::close(fd);
      return failure(systemError(e));
    }
    if (n == 0) break;  // it was cut shorter meanwhile
    done += static_cast<size_t>(n);
  }
  ::close(fd);
  out.resize(done);
  return out;
}

std::optional<Bytes> readFileBytes(const std::string& path) {
  Result<Bytes, FileError> read = readRegularFile(path);
  if (!read) return std::nullopt;
  return std::move(read).value();
}

bool removeFile(const std::string& path) { return ::unlink(hostPath(path).c_str()) == 0; }

Result<void, FileError> makeFolder(const std::string& path) {
  const std::string host = hostPath(path);
  if (::mkdir(host.c_str(), 0777) == 0) return {};
  const int e = errno;
  struct stat st{};
  if (e == EEXIST && ::stat(host.c_str(), &st) == 0) {
    if (S_ISDIR(st.st_mode)) return {};
    return failure(FileError{FileProblem::NotFolder, 0, kindOf(st.st_mode)});
  }
  return failure(systemError(e));
}

bool removeEmptyFolder(const std::string& path) { return ::rmdir(hostPath(path).c_str()) == 0; }

void runCommandFile(const std::string& name) {
  const std::string host = hostPath(name);
  if (fileLength(host) < 0) return;
  const pid_t pid = ::fork();
  if (pid < 0) return;
  if (pid == 0) {
    ::execl("/bin/sh", "sh", host.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
}

std::vector<std::pair<std::string, Bytes>> originalCopies(const std::vector<std::string>& paths) {
  std::vector<std::pair<std::string, Bytes>> copies;
  for (const std::string& path : paths) {
    const std::string copy = path + kOriginalSuffix;
    if (!fileExists(path) || fileStatus(copy).kind != FileKind::Missing) continue;
    if (std::optional<Bytes> bytes = readFileBytes(path)) copies.emplace_back(copy, std::move(*bytes));
  }
  return copies;
}

bool isPlainFileName(const std::string& name) {
  if (name.empty() || name == "." || name == "..") return false;
  return name.find_first_of("/\\:") == std::string::npos && name.find('\0') == std::string::npos;
}

std::vector<std::string> splitTextLines(const Bytes& text) {
  std::vector<std::string> lines;
  std::string cur;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\r' || c == '\n') {
      lines.push_back(cur);
      cur.clear();
      if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else {
      cur.push_back(c);
    }
  }
  if (!cur.empty()) lines.push_back(cur);
  return lines;
}

namespace {

bool isSeparator(char c) { return c == '/' || c == '\\'; }

std::string currentFolder() {
  std::vector<char> buf(4096);
  while (::getcwd(buf.data(), buf.size()) == nullptr) {
    if (errno != ERANGE) return ".";
    buf.resize(buf.size() * 2);
  }
  return buf.data();
}

}  // namespace

std::string parentFolder(const std::string& folder) {
  const std::string absolute = folder.empty() ? currentFolder() + "/" : folder;
  size_t end = absolute.size();
  while (end > 0 && isSeparator(absolute[end - 1])) --end;
  if (end == 0) return absolute.empty() ? std::string() : absolute.substr(0, 1);  // the root holds itself
  size_t start = end;
  while (start > 0 && !isSeparator(absolute[start - 1])) --start;
  const std::string last = absolute.substr(start, end - start);
  if (last == "." || last == "..") return absolute + "..\\";
  return absolute.substr(0, start);
}

std::string hostFolder(const std::string& folder) {
  std::string path = folder.empty() ? currentFolder() : hostPath(folder);
  if (char* resolved = ::realpath(path.c_str(), nullptr)) {
    path = resolved;
    std::free(resolved);
  } else if (path.empty() || path[0] != '/') {
    path = currentFolder() + "/" + path;
  }
  if (path.back() != '/') path += '/';
  return path;
}
