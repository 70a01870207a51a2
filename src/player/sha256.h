// SHA-256 of a byte string, used to recognise the player package this build made.
#pragma once
#include <string>

#include "platform/bytes.h"

// The digest as 64 lower-case hex digits.
std::string sha256Hex(const Bytes& message);
