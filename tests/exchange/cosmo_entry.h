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
