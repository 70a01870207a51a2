// What the batch command line reports when a command fails: the file it
// concerns and the cause, shown as one line on standard error.
#pragma once
#include <string>

#include "platform/files.h"
#include "platform/result.h"

struct BatchError {
  std::string file;   // as the user named it, or as derived from such a name; empty for a usage error
  std::string cause;  // a sentence without a full stop: errno's text, or one of our own
};

using BatchResult = Result<void, BatchError>;

inline Failure<BatchError> batchFailure(std::string file, std::string cause) {
  return failure(BatchError{std::move(file), std::move(cause)});
}
// The cause errno holds right after a platform routine reported a failure.
Failure<BatchError> systemFailure(const std::string& file);
// The cause a platform routine gave with its failure, in errno's words where
// it has them ("Is a directory" for a folder where a file was wanted).
Failure<BatchError> fileFailure(const std::string& file, const FileError& error);

// "ombrelix-batch: FILE: CAUSE" (without the file for a usage error), every
// byte below 32 and 127 shown as \xNN.
std::string errorLine(const BatchError& error);
// The text as a line of standard error shows it: every byte below 32 and 127,
// which would act on the terminal, as \xNN.
std::string shownOnTerminal(const std::string& text);
