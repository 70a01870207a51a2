#include "batch/batch_error.h"

#include <cerrno>
#include <cctype>
#include <cstdio>
#include <cstring>

Failure<BatchError> systemFailure(const std::string& file) {
  const int cause = errno;
  return batchFailure(file, cause != 0 ? std::strerror(cause) : "Not a regular file");
}

Failure<BatchError> fileFailure(const std::string& file, const FileError& error) {
  switch (error.problem) {
    case FileProblem::System: return batchFailure(file, std::strerror(error.errorNumber));
    case FileProblem::Injected: return batchFailure(file, std::strerror(EIO));
    case FileProblem::NotRegular:
      if (error.kind == FileKind::Folder) return batchFailure(file, std::strerror(EISDIR));
      return batchFailure(file, "Not a regular file: it is " + fileKindWords(error.kind));
    case FileProblem::NotFolder: return batchFailure(file, std::strerror(ENOTDIR));
    default: break;
  }
  std::string cause = fileErrorText(error);
  if (!cause.empty()) cause[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(cause[0])));
  return batchFailure(file, cause);
}

std::string errorLine(const BatchError& error) {
  std::string line = "ombrelix-batch: ";
  if (!error.file.empty()) line += error.file + ": ";
  return shownOnTerminal(line + error.cause);
}

std::string shownOnTerminal(const std::string& text) {
  std::string shown;
  for (const char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    if (c >= 32 && c != 127) {
      shown += ch;
      continue;
    }
    char hex[5];
    std::snprintf(hex, sizeof hex, "\\x%02x", c);
    shown += hex;
  }
  return shown;
}
