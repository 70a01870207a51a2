// Writing files so that nothing is lost when a write fails, the disk fills or
// the program is killed half way.
//
// Every file is written to a temporary file beside its target first
// (.ombrelix-XXXXXX) and renamed over the target when complete. A change of
// several files at once also writes a record of itself (.ombrelix-journal)
// before the first rename, and keeps a second name for every file it
// replaces (NAME.ombrelix-old) until the last rename is done. A run that was
// killed between the renames leaves the record behind; recoverFolder, run
// before the folder is read or written again, then finishes the change or
// takes it back, so that the folder holds the old files or the new ones,
// never a mix.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/bytes.h"
#include "platform/files.h"
#include "platform/result.h"

enum class Durability {
  Synced,    // the files and their folder are on the disk before the change reports success
  Deferred,  // written without waiting for the disk; the change syncs its file system once at its end
};

// What a change is, for the line that tells the user about one that a killed
// run left unfinished.
enum class FileSetKind { Save, Export, Unpack };

// Where a change stopped: the file that could not be written or put in
// place, whether it was already written (the rename failed), and whether the
// files put in place before it could not all be put back. When the record of
// the change (.ombrelix-journal) could not be written, record is set and
// index is 0: no file was touched.
struct FileSetFailure {
  size_t index = 0;
  bool renaming = false;
  bool incomplete = false;
  FileError error;
  bool record = false;
};

// The program path of the record of a change beside the file at path (the
// same folder, with the same separator), for naming it in a message.
std::string recordPathBeside(const std::string& path);

// Several files written as one change. add() writes each content to a
// temporary file beside its target at once; commit() puts them all in place,
// in the order added. A set that is dropped without a commit, or whose commit
// fails, removes every temporary file it wrote and leaves the targets as they
// were. All files of a set lie in one folder.
class FileSet {
 public:
  // label names the change in the recovery line (a plain file name: the
  // saved data file, the archive exported or unpacked).
  FileSet(FileSetKind kind, std::string label, Durability durability);
  ~FileSet();
  FileSet(const FileSet&) = delete;
  FileSet& operator=(const FileSet&) = delete;

  // Writes the content for the target at path; the target itself is not
  // touched yet. A target that exists as anything but a regular file is
  // refused. Adding a target twice keeps the later content.
  Result<void, FileError> add(const std::string& path, const Bytes& content);
  // Puts every file in place. On a failure the files already replaced are put
  // back (incomplete when that was not possible).
  Result<void, FileSetFailure> commit();
  // The number of files added.
  size_t size() const;

  struct State;

 private:
  std::unique_ptr<State> state_;
};

// One file written the same way: the old file stays as it was when anything
// fails. A name that exists in another case is replaced, not doubled.
Result<void, FileError> writeFileAtomic(const std::string& path, const Bytes& content,
                                        Durability durability = Durability::Synced);

// Several files as one change (a save): the contents in order, each with its
// path. index in the failure is the position of the file in the list.
Result<void, FileSetFailure> writeFilesAtomic(const std::vector<std::pair<std::string, Bytes>>& files,
                                              FileSetKind kind = FileSetKind::Save, const std::string& label = "",
                                              Durability durability = Durability::Synced);

enum class RecoveryOutcome {
  Nothing,        // no unfinished change was found
  RolledForward,  // the new files were complete and are all in place now
  RolledBack,     // the old files are all in place again
  Incomplete,     // the change could not be finished or taken back (error, file)
  // The record is damaged, not the user's own file, names a file its change
  // did not write, or lies in a folder others may write into; nothing was
  // touched.
  LeftAlone,
  Busy,           // another run is writing into the folder; nothing was touched
};

struct FolderRecovery {
  RecoveryOutcome outcome = RecoveryOutcome::Nothing;
  FileSetKind kind = FileSetKind::Save;
  std::string label;
  std::string file;      // Incomplete: the file that could not be put right
  FileError error;       // Incomplete: why
  std::string folder;    // the host folder looked at
  // Second names (NAME.ombrelix-old) that no record names and that hold
  // something other than their file: an older copy, or the only one. They
  // are left where they are.
  std::vector<std::string> keptCopies;
};

// Finishes or takes back a change that a killed run left unfinished in the
// folder (a program path; "" is the current folder), and removes temporary
// files and second names of this program that no record names.
//
// A record is acted on only when it is a regular file (not a link) of the
// running user that nobody else may write, and every temporary file it
// names is absent or the very file its change wrote (a regular file of the
// user with the device, inode, size and SHA-256 of the record); a new target
// it would remove must be that file too. Anything else is left as it is. In
// a folder that others may write into (group or other write permission, as
// /tmp), nothing is removed or renamed at all.
FolderRecovery recoverFolder(const std::string& folder);
// What a recovery did, in lines to show the user ("The last save of
// AUDIO.CK4 was interrupted: the new files were put in place."); empty when
// there is nothing to say. `folder` is the program path it was given.
std::string recoveryReport(const FolderRecovery& recovery, const std::string& folder);

// Fault injection for tests: the environment variables OMBRELIX_FAIL_WRITE=N
// and OMBRELIX_FAIL_RENAME=N make the Nth file write or rename of the run
// fail; OMBRELIX_KILL_AT_RENAME=N sends the process SIGKILL (or the signal
// OMBRELIX_KILL_SIGNAL gives) right before the Nth rename. Tests of the
// library may set them here as well.
void setFileFaults(int failNthWrite, int failNthRename, int killAtRename = -1, int killSignal = 9);
