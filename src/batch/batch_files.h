// Reading the files a command is given and writing the files it makes, with
// the cause of every failure; a command that fails leaves nothing half-written.
#pragma once
#include <string>
#include <utility>
#include <vector>

#include "batch/batch_error.h"
#include "platform/bytes.h"
#include "platform/file_set.h"

// A file the user named, read whole. A missing file, a folder, another kind
// of file and an empty file are refused, as the editor counts an empty file
// as absent.
Result<Bytes, BatchError> readInputFile(const std::string& path);
// Whether a file is present as the editor counts it (there and not empty).
bool inputFilePresent(const std::string& path);
// Why a reader found the file missing: the cause readInputFile gives for it.
Failure<BatchError> missingFailure(const std::string& path);

// The folder part of a path, up to and including its last separator (either
// slash), and the rest.
std::pair<std::string, std::string> splitFolder(const std::string& path);
// A path inside a folder the user named.
std::string pathInFolder(const std::string& folder, const std::string& name);

// Finishes or takes back a save, export or unpack that a killed run (of the
// editor or of this program) left unfinished in the folder (a path as
// splitFolder gives it, "" for the current folder), as the editor does before
// it reads or writes there; says what it did on standard error. Once a folder
// a run: readInputFile and the writes below call it for their folders.
void recoverBatchFolder(const std::string& folder);

// Writes one file the user named; the old file stays as it was on any failure.
BatchResult writeOutputFile(const std::string& path, const Bytes& content);
// Writes a set of files into `folder` (created when it is missing) as one
// change: when any of them cannot be written, none is replaced, and a folder
// created for them is removed again. Names are compared without regard to
// case, as the editor finds files: of two names that differ only in case the
// later content is kept, under the first spelling. Exports are Deferred:
// synced once when the whole set is in place, as the editor's; the files of a
// game (a rebuild) are Synced: each is on the disk before it is renamed over
// the game's own, as the editor's save does.
BatchResult writeOutputFiles(const std::string& folder, const std::vector<std::pair<std::string, Bytes>>& files,
                             Durability durability = Durability::Deferred);
