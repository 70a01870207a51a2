#pragma once
#include "platform/bytes.h"

// One raw 20-byte directory entry: the name field exactly as given (cut or
// padded with 0 bytes to 12), then offset and size.
inline Bytes rawEntry(const Bytes& nameField, uint32_t offset, uint32_t size) {
  Bytes e = nameField.substr(0, 12);
  e.resize(12, '\0');
  appendU32(e, offset);
  appendU32(e, size);
  return e;
}

// A directory as the games' archives have it: the entries, then 0 bytes up to
// 4000 bytes (200 slots), the first member's data right behind it.
inline Bytes fullDirectory(const Bytes& entries) {
  Bytes directory = entries;
  directory.resize(4000, '\0');
  return directory;
}
