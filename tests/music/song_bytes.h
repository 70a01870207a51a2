// Song data written out in tests.
#pragma once
#include <vector>

#include "music/imf_song.h"

inline Bytes recordsOf(const std::vector<ImfRecord>& records) {
  Bytes out;
  for (const auto& r : records) appendImfRecord(out, r);
  return out;
}

inline Bytes withLengthWord(const Bytes& records) {
  Bytes out;
  appendU16(out, static_cast<uint32_t>(records.size()));
  return out + records;
}
