#include "batch/batch_error.h"

#include <cerrno>
#include <cctype>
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
  return line + error.cause;
}
