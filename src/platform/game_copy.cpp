#include "platform/game_copy.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

Result<std::string, FileError> makeScratchFolder(const std::string& prefix) {
  const char* tmp = std::getenv("TMPDIR");
  std::string base = tmp && *tmp ? tmp : "/tmp";
  if (base.back() != '/') base += '/';
  std::string pattern = base + prefix + "XXXXXX";
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  if (::mkdtemp(name.data()) == nullptr) return failure(systemError(errno));
  return std::string(name.data());
}

Result<void, CopyFailure> copyFolderFiles(const std::string& from, const std::string& to) {
  std::error_code ec;
  fs::directory_iterator it(from.empty() ? "." : from, ec);
  if (ec) return failure(CopyFailure{CopyFault::System, from, systemError(ec.value())});
  int files = 0;
  int64_t bytes = 0;
  std::vector<fs::path> regular;
  for (; it != fs::directory_iterator(); it.increment(ec)) {
    if (ec) return failure(CopyFailure{CopyFault::System, from, systemError(ec.value())});
    std::error_code kindError;
    if (!it->is_regular_file(kindError)) continue;
    const std::uintmax_t size = it->file_size(kindError);
    if (kindError) continue;
    if (++files > kMaxCopiedFiles) return failure(CopyFailure{CopyFault::TooManyFiles, from, {}});
    bytes += static_cast<int64_t>(size);
    if (bytes > kMaxCopiedBytes) return failure(CopyFailure{CopyFault::TooManyBytes, from, {}});
    regular.push_back(it->path());
  }
  for (const fs::path& p : regular) {
    const fs::path dest = fs::path(to) / p.filename();
    if (!fs::copy_file(p, dest, fs::copy_options::overwrite_existing, ec))
      return failure(CopyFailure{CopyFault::System, p.string(), systemError(ec.value())});
    // The copy is the game's to change: no read-only bits carried over.
    fs::permissions(dest, fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::add, ec);
  }
  return {};
}

bool folderMissingOrEmpty(const std::string& host) {
  std::error_code ec;
  if (!fs::exists(host, ec)) return !ec;
  return fs::is_directory(host, ec) && fs::is_empty(host, ec);
}

bool sameFile(const std::string& a, const std::string& b) {
  std::error_code ec;
  return fs::equivalent(a, b, ec);
}

std::vector<std::string> folderFileNames(const std::string& host) {
  std::vector<std::string> names;
  std::error_code ec;
  fs::directory_iterator it(host.empty() ? "." : host, ec);
  if (ec) return names;
  for (; it != fs::directory_iterator(); it.increment(ec)) {
    if (ec) break;
    std::error_code kindError;
    if (it->is_regular_file(kindError)) names.push_back(it->path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

std::string absoluteHostPath(const std::string& host) {
  std::error_code ec;
  const fs::path p = fs::absolute(host.empty() ? "." : host, ec);
  return ec ? host : p.lexically_normal().string();
}
