// The numbers of a Standard MIDI File: big-endian 16- and 32-bit fields and
// the variable-length numbers of delta times and event lengths (seven bits a
// byte, the high bit set on every byte but the last).
#pragma once
#include <cstdint>

#include "platform/bytes.h"

inline void appendBigU16(Bytes& b, uint32_t v) {
  appendU8(b, static_cast<uint8_t>(v >> 8));
  appendU8(b, static_cast<uint8_t>(v));
}

inline void appendBigU32(Bytes& b, uint32_t v) {
  appendBigU16(b, v >> 16);
  appendBigU16(b, v & 0xFFFF);
}

inline void appendVarLength(Bytes& b, uint32_t v) {
  uint8_t groups[5];
  int n = 0;
  do {
    groups[n++] = v & 0x7F;
    v >>= 7;
  } while (v != 0);
  while (n-- > 0) appendU8(b, static_cast<uint8_t>(groups[n] | (n > 0 ? 0x80 : 0)));
}
