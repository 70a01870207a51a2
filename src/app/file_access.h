// The program's file reads and writes with their messages.
#pragma once
#include <string>

#include "console/console.h"
#include "platform/bytes.h"
#include "platform/file_set.h"
#include "platform/files.h"

// Ends the program with error 1 when the file is not there. A file that is
// empty, is not a regular file or cannot be looked at ends it as well, with
// a message that says so.
void requireFile(Console& console, const std::string& path);
// Whether a file that may be absent is there to be read: a regular file
// longer than 0 bytes. Anything else by that name ends the program with a
// message that says what it is.
bool presentFile(Console& console, const std::string& path);
// The whole file as stored; a file that cannot be read (with Links::Refuse,
// also a symbolic link) ends the program.
Bytes readWholeFile(Console& console, const std::string& path, Links links = Links::Follow);
// The error screen for a file that could not be read, naming the cause.
[[noreturn]] void reportUnreadable(Console& console, const std::string& path, const FileError& error);

// ": " and the cause of a failed write, for a message that names the file;
// nothing when the cause is not known.
std::string causeOf(const FileError& error);
// Writes a whole file safely (the old file stays as it was on any failure).
// On failure shows a message naming the file and the cause, and returns false.
bool writeWholeFile(Console& console, const std::string& path, const Bytes& content,
                    Durability durability = Durability::Synced);

// Finishes or takes back a change of several files that a killed run left
// unfinished in the folder (a program path ending in its separator, or ""),
// and tells the user which in one line.
void recoverFolderChanges(Console& console, const std::string& folder);
// An executable as the searches read it: unpacked in memory when it is
// LZEXE-packed, with a line that says so; a packed file that does not unpack
// ends the program with a message naming it.
Bytes searchableExecutable(Console& console, const std::string& path, const Bytes& file);
