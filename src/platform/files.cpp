#include "platform/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

int gWriteCount = 0;
int gRenameCount = 0;
int gFailWrite = -1;
int gFailRename = -1;
bool gFaultsRead = false;

void readFaultSettings() {
  if (gFaultsRead) return;
  gFaultsRead = true;
  if (const char* w = std::getenv("OMBRELIX_FAIL_WRITE")) gFailWrite = std::atoi(w);
  if (const char* r = std::getenv("OMBRELIX_FAIL_RENAME")) gFailRename = std::atoi(r);
}

bool exists(const std::string& p) {
  struct stat st{};
  return ::lstat(p.c_str(), &st) == 0;
}

// The entry of dir whose name equals want ignoring case, or want itself.
std::string matchComponent(const std::string& dir, const std::string& want) {
  const std::string probe = dir.empty() ? want : (dir == "/" ? "/" + want : dir + "/" + want);
  if (exists(probe)) return want;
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

}  // namespace

std::string hostPath(const std::string& path) {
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
      std::string m = (comp == "." || comp == "..") ? comp : matchComponent(out, comp);
      if (out.empty() || out == "/")
        out += m;
      else
        out += "/" + m;
    }
    i = j + 1;
  }
  return out.empty() ? p : out;
}

int64_t fileLength(const std::string& path) {
  struct stat st{};
  if (::stat(hostPath(path).c_str(), &st) != 0) return -1;
  if (!S_ISREG(st.st_mode)) {
    errno = S_ISDIR(st.st_mode) ? EISDIR : 0;
    return -1;
  }
  return static_cast<int64_t>(st.st_size);
}

bool fileExists(const std::string& path) { return fileLength(path) > 0; }

std::optional<Bytes> readFileBytes(const std::string& path) {
  std::FILE* f = std::fopen(hostPath(path).c_str(), "rb");
  if (!f) return std::nullopt;
  Bytes out;
  char buf[65536];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
  const bool ok = !std::ferror(f);
  const int cause = errno;
  std::fclose(f);
  if (!ok) {
    errno = cause;
    return std::nullopt;
  }
  return out;
}

namespace {

std::string folderOf(const std::string& host) {
  const size_t slash = host.rfind('/');
  return slash == std::string::npos ? "." : (slash == 0 ? "/" : host.substr(0, slash));
}

// Writes content to a new temporary file in the folder of host, with the
// permissions the old file had (or the usual ones); "" when that fails.
std::string writeTemporary(const std::string& host, const Bytes& content) {
  std::string tmpl = folderOf(host) + "/.ombrelix-XXXXXX";
  std::vector<char> name(tmpl.begin(), tmpl.end());
  name.push_back('\0');
  const int fd = ::mkstemp(name.data());
  if (fd < 0) return {};
  const std::string tmp(name.data());
  bool ok = ++gWriteCount != gFailWrite;
  int cause = ok ? 0 : EIO;
  size_t done = 0;
  while (ok && done < content.size()) {
    const ssize_t w = ::write(fd, content.data() + done, content.size() - done);
    if (w < 0) {
      if (errno == EINTR) continue;
      ok = false;
      cause = errno;
    } else {
      done += static_cast<size_t>(w);
    }
  }
  if (ok && ::fsync(fd) != 0) {
    ok = false;
    cause = errno;
  }
  if (::close(fd) != 0 && ok) {
    ok = false;
    cause = errno;
  }
  struct stat st{};
  const mode_t mask = ::umask(0);
  ::umask(mask);
  ::chmod(tmp.c_str(), ::stat(host.c_str(), &st) == 0 ? (st.st_mode & 07777) : (0666 & ~mask));
  if (!ok) {
    ::unlink(tmp.c_str());
    errno = cause;
    return {};
  }
  return tmp;
}

// A plain copy of a file, for putting it back later; false when it fails.
bool copyFile(const std::string& from, const std::string& to) {
  const std::optional<Bytes> content = readFileBytes(from);
  if (!content) return false;
  std::FILE* f = std::fopen(to.c_str(), "wb");
  if (!f) return false;
  const bool written = std::fwrite(content->data(), 1, content->size(), f) == content->size();
  if (std::fclose(f) != 0 || !written) {
    ::unlink(to.c_str());
    return false;
  }
  return true;
}

bool renameTemporary(const std::string& tmp, const std::string& host) {
  const bool injected = ++gRenameCount == gFailRename;
  const bool ok = !injected && ::rename(tmp.c_str(), host.c_str()) == 0;
  if (!ok) {
    const int cause = injected ? EIO : errno;
    ::unlink(tmp.c_str());
    errno = cause;
  }
  return ok;
}

}  // namespace

bool writeFileAtomic(const std::string& path, const Bytes& content) {
  readFaultSettings();
  const std::string host = hostPath(path);
  const std::string tmp = writeTemporary(host, content);
  return !tmp.empty() && renameTemporary(tmp, host);
}

Result<void, FileSetFailure> writeFilesAtomic(const std::vector<std::pair<std::string, Bytes>>& files) {
  readFaultSettings();
  std::vector<std::string> hosts, temps, keeps;
  std::vector<bool> existed;
  // Clearing up keeps the cause of the failure in errno.
  auto discard = [](const std::vector<std::string>& names) {
    const int cause = errno;
    for (const auto& n : names)
      if (!n.empty()) ::unlink(n.c_str());
    errno = cause;
  };
  for (size_t i = 0; i < files.size(); ++i) {
    hosts.push_back(hostPath(files[i].first));
    const std::string tmp = writeTemporary(hosts.back(), files[i].second);
    if (tmp.empty()) {
      discard(temps);
      return failure(FileSetFailure{i, false});
    }
    temps.push_back(tmp);
  }
  // A second name for every old file, so that the files already replaced can
  // be put back when a later rename fails.
  for (const auto& host : hosts) {
    std::string keep;
    struct stat st{};
    existed.push_back(::lstat(host.c_str(), &st) == 0);
    if (existed.back()) {
      keep = host + ".ombrelix-old";
      ::unlink(keep.c_str());
      // A hard link costs nothing; folders that have none (FAT) get a copy.
      if (::link(host.c_str(), keep.c_str()) != 0 && !copyFile(host, keep)) keep.clear();
    }
    keeps.push_back(keep);
  }
  for (size_t i = 0; i < files.size(); ++i) {
    if (!renameTemporary(temps[i], hosts[i])) {
      const int cause = errno;
      for (size_t k = i + 1; k < temps.size(); ++k) ::unlink(temps[k].c_str());
      bool restored = true;
      for (size_t k = 0; k < i; ++k) {
        if (!keeps[k].empty())
          restored = ::rename(keeps[k].c_str(), hosts[k].c_str()) == 0 && restored;
        else if (!existed[k])
          restored = ::unlink(hosts[k].c_str()) == 0 && restored;
        else
          restored = false;  // no second name for the old content: the new one stays rather than nothing
      }
      for (size_t k = i; k < keeps.size(); ++k) discard({keeps[k]});
      errno = cause;
      return failure(FileSetFailure{i, true, !restored});
    }
  }
  discard(keeps);
  return {};
}

bool removeFile(const std::string& path) { return ::unlink(hostPath(path).c_str()) == 0; }

bool makeFolder(const std::string& path) {
  const std::string host = hostPath(path);
  if (::mkdir(host.c_str(), 0777) == 0) return true;
  if (errno != EEXIST) return false;
  struct stat st{};
  if (::stat(host.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return true;
  errno = ENOTDIR;
  return false;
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

void setFileFaults(int failNthWrite, int failNthRename) {
  gFaultsRead = true;
  gFailWrite = failNthWrite;
  gFailRename = failNthRename;
  gWriteCount = 0;
  gRenameCount = 0;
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
