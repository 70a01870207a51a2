// Copies of a game folder for the game to run from, outside the user's
// folders. Limits: a game folder's regular files at its top level only
// (subfolders are left out), at most kMaxCopiedFiles of them and
// kMaxCopiedBytes in all, so that a sound file opened from a crowded folder
// does not copy it whole.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/bytes.h"
#include "platform/files.h"
#include "platform/result.h"

constexpr int kMaxCopiedFiles = 2000;
constexpr int64_t kMaxCopiedBytes = int64_t{256} << 20;

// A new folder of this run's own (mode 0700) named prefix + six random
// characters, under $TMPDIR or /tmp; its host path.
Result<std::string, FileError> makeScratchFolder(const std::string& prefix);

enum class CopyFault { TooManyFiles, TooManyBytes, System };
struct CopyFailure {
  CopyFault fault = CopyFault::System;
  std::string path;  // the file it failed on
  FileError error;
};
// Copies the regular files of the host folder `from` (symbolic links to them
// included, copied as files) into the host folder `to`, which must exist.
Result<void, CopyFailure> copyFolderFiles(const std::string& from, const std::string& to);

// Whether the host folder is missing or holds nothing.
bool folderMissingOrEmpty(const std::string& host);
// Whether two host paths name the same existing file or folder.
bool sameFile(const std::string& a, const std::string& b);
// The names of the regular files (or links to them) in the host folder.
std::vector<std::string> folderFileNames(const std::string& host);
// The host path made absolute (from the current folder), as a program
// started elsewhere needs it.
std::string absoluteHostPath(const std::string& host);
