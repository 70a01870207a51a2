// Files and paths. The program speaks DOS paths (backslash separators, names
// compared without regard to case); this helper maps them onto the host file
// system. Nothing here shows a message: callers decide what a failure means.
// When a routine below reports a failure, errno holds its cause (EIO for an
// injected fault).
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/bytes.h"
#include "platform/result.h"

// The host path for a program path: backslashes become separators and every
// component that does not exist as written is matched ignoring case (an exact
// match first). A missing last component keeps its spelling.
std::string hostPath(const std::string& path);

// Length of the file in bytes, or -1 when it does not exist or is no file
// (errno EISDIR for a folder, 0 for another kind of file).
int64_t fileLength(const std::string& path);
// A file counts as present when it exists and is longer than 0 bytes.
bool fileExists(const std::string& path);

// The whole file; nothing when it cannot be read.
std::optional<Bytes> readFileBytes(const std::string& path);

// Writes the whole file through a temporary file in the same folder that is
// renamed over the old one when complete, so the old file stays as it was when
// anything fails. A name that exists in another case is replaced, not doubled.
bool writeFileAtomic(const std::string& path, const Bytes& content);

// Where writeFilesAtomic stopped: the index of the file, and whether its
// content was written (the rename over the old file failed) or not.
struct FileSetFailure {
  size_t index = 0;        // the file that could not be written or put in place
  bool renaming = false;   // it was written but not put in place
  bool incomplete = false;  // files put in place before it could not be put back
};
// Writes several files as one change: every content goes to a temporary file
// beside its target first, and only when all are written are they renamed
// over the old files, in order. When a write fails nothing is replaced and
// every temporary file is removed; when a rename fails the files already
// replaced are put back as they were (kept meanwhile under a second name).
Result<void, FileSetFailure> writeFilesAtomic(const std::vector<std::pair<std::string, Bytes>>& files);

// Deletes a file; false when it was not there or could not be deleted.
bool removeFile(const std::string& path);

// Creates a folder; an existing folder is no error (ENOTDIR when another kind
// of file has the name).
bool makeFolder(const std::string& path);
// Removes a folder if it is empty; false when it is not empty or not there.
bool removeEmptyFolder(const std::string& path);

// Runs a command file of the current folder with the system shell and waits
// until it ends. The name is never passed through a shell command line.
void runCommandFile(const std::string& name);

// Whether the name is a bare file name: no separator, no drive, not "." or "..".
bool isPlainFileName(const std::string& name);

// The lines of a text; a line ends at CR LF, LF or CR. A last line without an
// end counts as a line.
std::vector<std::string> splitTextLines(const Bytes& text);

// Fault injection for tests: the environment variables OMBRELIX_FAIL_WRITE=N
// and OMBRELIX_FAIL_RENAME=N make the Nth file write or rename of the run fail.
// Tests of the library may set them here as well.
void setFileFaults(int failNthWrite, int failNthRename);

// The folder that holds `folder` (a program folder path ending in a
// separator, or empty for the current folder), ending in a separator.
std::string parentFolder(const std::string& folder);
// A program folder path as the host names it, absolute and ending in "/",
// for messages.
std::string hostFolder(const std::string& folder);
