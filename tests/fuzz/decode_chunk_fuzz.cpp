// Huffman decoding with any dictionary: 1020 bytes of dictionary, a 4-byte
// expected length, then the coded payload. The result must be the one of the
// plain bit-by-bit walk.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "archive/audio_formats.h"
#include "fixtures_audiot.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const Bytes in(reinterpret_cast<const char*>(data), size);
  const HuffmanTables tables = loadHuffmanTables(sliceBytes(in, 0, 1020));
  const int32_t expected = readS32(in, 1020) % (1 << 20);
  const Bytes payload = sliceFrom(in, 1024);
  if (decodeChunk(tables, payload, expected) != decodeBitByBit(tables, payload, expected)) std::abort();
  return 0;
}
