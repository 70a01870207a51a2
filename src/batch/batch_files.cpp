#include "batch/batch_files.h"

#include <cerrno>
#include <map>
#include <optional>

#include "platform/files.h"

Result<Bytes, BatchError> readInputFile(const std::string& path) {
  errno = 0;
  const int64_t length = fileLength(path);
  if (length < 0) return systemFailure(path);
  if (length == 0) return batchFailure(path, "The file is empty");
  std::optional<Bytes> content = readFileBytes(path);
  if (!content) return systemFailure(path);
  return std::move(*content);
}

bool inputFilePresent(const std::string& path) { return fileExists(path); }

Failure<BatchError> missingFailure(const std::string& path) {
  Result<Bytes, BatchError> read = readInputFile(path);
  if (!read) return failure(read.error());
  return batchFailure(path, "Cannot be read");
}

std::pair<std::string, std::string> splitFolder(const std::string& path) {
  const size_t split = path.find_last_of("\\/");
  if (split == std::string::npos) return {std::string(), path};
  return {path.substr(0, split + 1), path.substr(split + 1)};
}

std::string pathInFolder(const std::string& folder, const std::string& name) {
  if (folder.empty()) return name;
  const char last = folder.back();
  return last == '/' || last == '\\' ? folder + name : folder + "/" + name;
}

BatchResult writeOutputFiles(const std::string& folder, const std::vector<std::pair<std::string, Bytes>>& files) {
  std::vector<std::pair<std::string, Bytes>> paths;
  std::map<std::string, size_t> byName;
  for (const auto& [name, content] : files) {
    const auto [at, added] = byName.emplace(upperCase(name), paths.size());
    if (added)
      paths.emplace_back(pathInFolder(folder, name), content);
    else
      paths[at->second].second = content;
  }
  errno = 0;
  const bool existed = fileLength(folder) < 0 && errno == EISDIR;
  if (!existed && !makeFolder(folder)) return systemFailure(folder);
  const Result<void, FileSetFailure> written = writeFilesAtomic(paths);
  if (written) return {};
  const FileSetFailure& fault = written.error();
  Failure<BatchError> error = systemFailure(paths[fault.index].first);
  if (fault.incomplete)
    error.error.cause += " (files written before it could not all be put back: the folder holds a mixed set)";
  if (!existed) removeEmptyFolder(folder);
  return error;
}
