// The steps of a change of several files inside one open folder, shared by
// the commit (file_set.cpp) and by the recovery of a change that a killed run
// left (folder_recovery.cpp): looking at a name, removing one, and taking a
// change back or finishing it from its record.
//
// Limits:
// - every name is a plain name of the folder (the record's names are checked
//   when it is decoded); a link under a name is looked at, never followed;
// - a file is the change's own only when it is a regular file of the running
//   user whose device, inode, size and SHA-256 are those of the record
//   (ownershipOf). Only such a file is renamed over a target or removed; the
//   old files come back from their second names, and a second name is
//   removed only when it is another name or a copy of the file in place;
// - a name is looked at and then acted on: in a folder that only the user
//   can write into nothing can change between the two, which is why the
//   recovery acts on no folder that others may write into.
#pragma once
#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/bytes.h"
#include "platform/files.h"
#include "platform/save_journal.h"

struct Presence {
  bool present = false;
  dev_t device = 0;
  ino_t inode = 0;
  mode_t mode = 0;
  uid_t owner = 0;
  off_t size = 0;
};

// What the name holds, without following a link.
Presence presenceOf(int folder, const std::string& name);
bool sameFile(const Presence& a, const Presence& b);
// A regular file of the running user.
bool isUsersFile(const Presence& p);

FileError errnoError();
// Removes the name; true when it is gone (also when it was never there).
bool removeName(int folder, const std::string& name, FileError* error = nullptr);
// Moves a file to a name that must not exist yet.
bool placeNew(int folder, const std::string& from, const std::string& to);
// Whose file readSmallFile takes.
enum class FileOwner {
  Anyone,
  UserAlone,  // owned by the running user and writable by no one else
};
// A regular file read whole when it is no longer than maxBytes (and, for
// UserAlone, the user's alone); a link is not followed.
std::optional<Bytes> readSmallFile(int folder, const std::string& name, size_t maxBytes,
                                   FileOwner owner = FileOwner::Anyone);
// Whether the two names hold regular files of the same content.
bool sameContent(int folder, const std::string& a, const std::string& b);
// The folder (a host path, "" for the current one) opened for the steps.
int openFolder(const std::string& host);

// What a name of a change holds, measured against the file the change wrote.
enum class Ownership {
  Absent,   // nothing under the name
  Written,  // the very file the change wrote there
  Other,    // anything else: another file, a link, a file of another user
};
Ownership ownershipOf(int folder, const std::string& name, const FileIdentity& written);

struct StepFailure {
  std::string file;
  FileError error;
};

// Puts the old files back. Safe to run again after a run of it was cut
// short: an entry whose second name is gone is back already.
std::optional<StepFailure> rollBack(int folder, const std::vector<JournalEntry>& entries);
// Puts the remaining new files in place and drops the second names.
std::optional<StepFailure> rollForward(int folder, const std::vector<JournalEntry>& entries);
// Whether a change left in its renaming stage can be finished: the renames
// went in order, so the files renamed must be the first ones, each now the
// target the change wrote, and all the others still under their temporary
// names.
bool canRollForward(int folder, const std::vector<JournalEntry>& entries);
