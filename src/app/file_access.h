// The program's file reads and writes with their messages.
#pragma once
#include <string>

#include "console/console.h"
#include "platform/bytes.h"

// Ends the program with error 1 when the file is not present (fileExists).
void requireFile(Console& console, const std::string& path);
// The whole file as stored; a file that cannot be read ends the program with error 1.
Bytes readWholeFile(Console& console, const std::string& path);
// Writes a whole file safely (the old file stays as it was on any failure).
// On failure shows a message naming the file and returns false.
bool writeWholeFile(Console& console, const std::string& path, const Bytes& content);
// An executable as the searches read it: unpacked in memory when it is
// LZEXE-packed, with a line that says so; a packed file that does not unpack
// ends the program with a message naming it.
Bytes searchableExecutable(Console& console, const std::string& path, const Bytes& file);
