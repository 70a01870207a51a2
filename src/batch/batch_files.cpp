#include "batch/batch_files.h"

#include <cerrno>
#include <cstdio>
#include <algorithm>
#include <map>
#include <optional>
#include <set>

#include "platform/file_set.h"
#include "platform/files.h"

Result<Bytes, BatchError> readInputFile(const std::string& path) {
  recoverBatchFolder(splitFolder(path).first);
  Result<Bytes, FileError> read = readRegularFile(path);
  if (!read) return fileFailure(path, read.error());
  if (read.value().empty()) return batchFailure(path, "The file is empty");
  return std::move(read).value();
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

void recoverBatchFolder(const std::string& folder) {
  // Once a folder a run: what it writes there afterwards is its own.
  static std::set<std::string> recovered;
  if (!recovered.insert(folder).second) return;
  const std::string report = recoveryReport(recoverFolder(folder), folder);
  for (const std::string& line : splitTextLines(report))
    std::fprintf(stderr, "ombrelix-batch: %s\n", shownOnTerminal(line).c_str());
}

BatchResult writeOutputFile(const std::string& path, const Bytes& content) {
  // A folder where a file is wanted ("." or "..", too) is named as one.
  if (const FileKind kind = fileStatus(path).kind; kind == FileKind::Folder)
    return fileFailure(path, FileError{FileProblem::NotRegular, 0, kind});
  recoverBatchFolder(splitFolder(path).first);
  const Result<void, FileError> written = writeFileAtomic(path, content);
  if (!written) return fileFailure(path, written.error());
  return {};
}

BatchResult writeOutputFiles(const std::string& folder, const std::vector<std::pair<std::string, Bytes>>& files,
                             Durability durability) {
  std::vector<std::pair<std::string, Bytes>> paths;
  std::map<std::string, size_t> byName;
  for (const auto& [name, content] : files) {
    const auto [at, added] = byName.emplace(upperCase(name), paths.size());
    if (added)
      paths.emplace_back(pathInFolder(folder, name), content);
    else
      paths[at->second].second = content;
  }
  const bool existed = fileStatus(folder).kind == FileKind::Folder;
  if (existed) recoverBatchFolder(pathInFolder(folder, ""));
  if (!existed) {
    const Result<void, FileError> made = makeFolder(folder);
    if (!made) return fileFailure(folder, made.error());
  }
  const Result<void, FileSetFailure> written = writeFilesAtomic(paths, FileSetKind::Export, folder, durability);
  if (written) return {};
  const FileSetFailure& fault = written.error();
  const std::string& named = paths[std::min(fault.index, paths.size() - 1)].first;
  Failure<BatchError> error = fileFailure(fault.record ? recordPathBeside(named) : named, fault.error);
  if (fault.incomplete)
    error.error.cause += " (files written before it could not all be put back: the folder holds a mixed set)";
  if (!existed) removeEmptyFolder(folder);
  return error;
}
