// Huffman decoding with any dictionary: 1020 bytes of dictionary, a 4-byte
// expected length, then the coded payload. The result must be the one of the
// plain bit-by-bit walk. The payload's bytes coded with the same dictionary
// must decode back to them, or be refused for a byte it cannot code.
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
  const HuffmanCodes codes = huffmanCodesOf(tables);
  const Result<Bytes, uint8_t> coded = encodeChunk(codes, payload);
  if (coded.ok() != !firstUncodedByte(codes, payload)) std::abort();
  if (coded.ok() && !payload.empty() &&
      decodeChunk(tables, coded.value(), static_cast<int32_t>(payload.size())) != payload)
    std::abort();
  return 0;
}
