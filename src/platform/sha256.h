// SHA-256 (nettle), used to recognise the player package this build made,
// the player files unpacked from it, and the files a change of several files
// wrote.
#pragma once
#include <optional>
#include <string>

#include "platform/bytes.h"

// The digest as 64 lower-case hex digits.
std::string sha256Hex(const Bytes& message);
// The digest of what an open file holds from its current offset to its end;
// nothing when it cannot be read.
std::optional<std::string> sha256HexOfFile(int fd);
