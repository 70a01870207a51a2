// LZEXE packed executables: the header, the decompressor's parameter block,
// both forms of relocation table and the compressed stream.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "exe/lzexe.h"
#include "exe/patched_executable.h"

namespace {

// Patching writes only inside the slots it found, and never changes the size.
void patchEveryWay(const Bytes& exe) {
  const Bytes table = exe.substr(0, 64);
  for (const int row : {2, 4, 7}) {
    ExecutablePatch patch;
    patch.gameIndex = row;
    patch.header = table;
    patch.dictionary = table;
    patch.soundBank = table;
    patch.dataLength = exe.size() / 3;
    patch.headerSizeBeside = 64;
    const auto patched = patchExecutable(exe, patch);
    if (!patched.ok()) continue;
    const PatchedExecutable& p = patched.value();
    for (const PatchedSlot& s : p.slots)
      if (s.written > s.size || s.imageOffset < 0) std::abort();
    if (p.unpackedFrom == LzexeVersion::NotPacked && p.exe.size() != exe.size()) std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const Bytes exe(reinterpret_cast<const char*>(data), size);
  patchEveryWay(exe);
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
