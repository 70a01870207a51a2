// The player package reader on any bytes.
#include <cstddef>
#include <cstdint>

#include "player/player.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const Bytes package(reinterpret_cast<const char*>(data), size);
  for (const auto& file : packedFiles(package))
    if (file.name.empty() || file.name.find_first_of("/\\") != std::string::npos) __builtin_trap();
  return 0;
}
