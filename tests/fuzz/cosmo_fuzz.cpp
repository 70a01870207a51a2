// COSMO-type archives: the directory, member names and data, list files, and
// unpacking and packing whole archives.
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
  // Unpacking, and packing with every listed name read as the input itself.
  unpackCosmoArchive(archive, "COSMO1.VOL");
  const auto packed =
      packCosmoList(archive, [&archive](const std::string&) -> std::optional<Bytes> { return archive; });
  if (packed) buildCosmoArchive(packed.value());
  return 0;
}
