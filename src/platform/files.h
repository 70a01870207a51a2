// Files and paths. The program speaks DOS paths (backslash separators, names
// compared without regard to case); this helper maps them onto the host file
// system. Nothing here shows a message: callers decide what a failure means.
// When a routine below reports a failure, errno holds its cause (EIO for an
// injected fault).
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "platform/bytes.h"
#include "platform/result.h"

// What a path names, as far as reading and writing files goes. A symbolic
// link counts as what it points to, except where links are refused
// (SymbolicLink, see readRegularFile).
enum class FileKind { Missing, Regular, Folder, Fifo, Socket, CharacterDevice, BlockDevice, SymbolicLink, Other };

enum class FileProblem {
  System,          // a call failed; errorNumber says why
  NotRegular,      // a file was wanted and the path names something else (kind)
  NotFolder,       // a folder was wanted and the path names something else (kind)
  OtherFolder,     // the files of one change lie in more than one folder
  UnfinishedSave,  // the folder holds the record of a change that was never finished
  KeptCopyInTheWay,  // the second name for an old file is taken by another file
  NotOwnFile,      // a name of a change holds a file the change did not write
  Injected,        // a fault the tests asked for
};

struct FileError {
  FileProblem problem = FileProblem::System;
  int errorNumber = 0;
  FileKind kind = FileKind::Missing;
};

// The error as it happened: errno with the system's words for it.
FileError systemError(int errorNumber);
// "a FIFO", "a folder", "a socket" ...
std::string fileKindWords(FileKind kind);
// The cause in words, to follow "Could not write X: ": the system's text for
// errorNumber ("No space left on device"), "it is a FIFO, not a regular file",
// and so on. Empty for an injected fault, which has no cause to tell.
std::string fileErrorText(const FileError& error);

struct FileStatus {
  FileKind kind = FileKind::Missing;
  int64_t size = 0;
  int errorNumber = 0;  // why it could not be looked at, other than that it is not there
};
// What the path names (after hostPath).
FileStatus fileStatus(const std::string& path);

// The names of folders, each read once, for an operation that looks up many
// names in the same folders (an export of hundreds of files). It learns the
// names the operation itself creates; it never sees other programs' changes,
// so it lives for one operation only.
class FolderCache {
 public:
  // The name in the host folder that equals name exactly or, failing that,
  // ignoring case; nothing when there is none.
  std::optional<std::string> find(const std::string& folder, const std::string& name);
  // A name the operation has made in the folder.
  void noteCreated(const std::string& folder, const std::string& name);

 private:
  struct Listing {
    std::unordered_set<std::string> exact;
    std::unordered_map<std::string, std::string> byUpperCase;  // the first entry of each spelling
  };
  Listing& listing(const std::string& folder);
  std::unordered_map<std::string, Listing> folders_;
};

// The host path for a program path: backslashes become separators and every
// component that does not exist as written is matched ignoring case (an exact
// match first). A missing last component keeps its spelling.
std::string hostPath(const std::string& path);
// The same, looking names up in the cache instead of reading the folders again.
std::string hostPath(const std::string& path, FolderCache& cache);

// The folder part of a host path ("." when it has none) and its last component.
std::string hostFolderOf(const std::string& host);
std::string hostNameOf(const std::string& host);

// Length of the file in bytes, or -1 when it does not exist or is no file
// (errno EISDIR for a folder, 0 for another kind of file).
int64_t fileLength(const std::string& path);
// A file counts as present when it exists and is longer than 0 bytes.
bool fileExists(const std::string& path);

// Whether a symbolic link as the last part of a path is followed or refused.
enum class Links { Follow, Refuse };
// The whole of a regular file. Anything else (a FIFO, a device, a folder, a
// socket, and with Links::Refuse a symbolic link) is refused without waiting
// on it, and no more than the size the file had when it was opened is read.
Result<Bytes, FileError> readRegularFile(const std::string& path, Links links = Links::Follow);
// The same, without the reason when it fails.
std::optional<Bytes> readFileBytes(const std::string& path);

// The suffix of the copy a save keeps of a game's own file it replaces.
constexpr char kOriginalSuffix[] = ".orig";
// The copies a save keeps of the files it is about to replace, once: for
// each path that names a file that is there and has no PATH.orig beside it
// yet, PATH.orig with the file's bytes. A copy once made is never replaced.
std::vector<std::pair<std::string, Bytes>> originalCopies(const std::vector<std::string>& paths);

// Deletes a file; false when it was not there or could not be deleted.
bool removeFile(const std::string& path);

// Creates a folder; an existing folder is no error.
Result<void, FileError> makeFolder(const std::string& path);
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

// The folder that holds `folder` (a program folder path ending in a
// separator, or empty for the current folder), ending in a separator.
std::string parentFolder(const std::string& folder);
// A program folder path as the host names it, absolute and ending in "/",
// for messages.
std::string hostFolder(const std::string& folder);
