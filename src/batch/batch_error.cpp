#include "batch/batch_error.h"

#include <cerrno>
#include <cstring>

Failure<BatchError> systemFailure(const std::string& file) {
  const int cause = errno;
  return batchFailure(file, cause != 0 ? std::strerror(cause) : "Not a regular file");
}

std::string errorLine(const BatchError& error) {
  std::string line = "ombrelix-batch: ";
  if (!error.file.empty()) line += error.file + ": ";
  return line + error.cause;
}
