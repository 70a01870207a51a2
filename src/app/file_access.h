// The program's file checks, reads and writes, with their messages.
#pragma once
#include <string>

#include "platform/bytes.h"

struct Workspace;

// A file counts as present when it exists and is longer than 0 bytes. With
// `required` set, an absent file ends the program with error 1.
bool fileExists(Workspace& ws, const std::string& path, bool required);
// The whole file as stored; a file that cannot be read ends the program with error 1.
Bytes readWholeFile(Workspace& ws, const std::string& path);
// Writes a whole file safely (the old file stays as it was on any failure).
// On failure shows a message naming the file and returns false.
bool writeWholeFile(Workspace& ws, const std::string& path, const Bytes& content);
