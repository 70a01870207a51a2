// COSMO-type archives: the directory, member names and data, and list files.
#include <cstddef>
#include <cstdint>

#include "exchange/cosmo_format.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const Bytes archive(reinterpret_cast<const char*>(data), size);
  for (const auto& entry : readCosmoDirectory(archive)) {
    const std::string name = cosmoFileName(entry.name);
    isSafeMemberName(name, "COSMO1.VOL");
    cosmoMemberData(archive, entry);
  }
  cosmoListMembers(archive);
  return 0;
}
