// LZEXE packed executables: the header, the decompressor's parameter block,
// both forms of relocation table and the compressed stream.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "exe/lzexe.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const Bytes exe(reinterpret_cast<const char*>(data), size);
  const LzexeVersion version = lzexeVersion(exe);
  const auto result = unpackLzexe(exe);
  if (!result.ok()) return 0;
  // What comes out is a plain MZ file whose header words describe it.
  const UnpackedExe& unpacked = result.value();
  const Bytes& out = unpacked.exe;
  const uint32_t pages = readU16(out, 0x04);
  const uint32_t lastPage = readU16(out, 0x02);
  const uint64_t described = uint64_t{pages} * 512 - (lastPage == 0 ? 0 : 512 - lastPage);
  const bool consistent = unpacked.version == version && lzexeVersion(out) == LzexeVersion::NotPacked &&
                          out.size() <= unpacked.loadImageOffset + kMaxLzexeImage && described == out.size() &&
                          uint32_t{readU16(out, 0x08)} * 16 == unpacked.loadImageOffset &&
                          0x1C + 4 * uint32_t{readU16(out, 0x06)} <= unpacked.loadImageOffset &&
                          unpacked.loadImageOffset % 512 == 0;
  if (!consistent) std::abort();
  return 0;
}
