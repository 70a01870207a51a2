// SHA-256 of a byte string (nettle), used to recognise the player package
// this build made and the player files unpacked from it.
#pragma once
#include <string>

#include "platform/bytes.h"

// The digest as 64 lower-case hex digits.
std::string sha256Hex(const Bytes& message);
