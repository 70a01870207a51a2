// COSMO-type archives: the directory, member names and data, list files, and
// unpacking and packing whole archives.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <set>

#include "exchange/cosmo_format.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const Bytes archive(reinterpret_cast<const char*>(data), size);
  for (const auto& entry : readCosmoDirectory(archive)) {
    const std::string name = cosmoFileName(entry.name);
    isSafeMemberName(name, "COSMO1.VOL");
    cosmoMemberData(archive, entry);
  }
  cosmoListMembers(archive);
  // Unpacking writes only safe names, each once, and says why it refuses
  // without a control byte; packing reads every listed name as the input itself.
  const auto unpacked = unpackCosmoArchive(archive, "COSMO1.VOL");
  if (unpacked) {
    std::set<std::string> names;
    for (const UnpackedMember& member : unpacked.value().members)
      if (!isSafeMemberName(member.fileName, "COSMO1.VOL") || !names.insert(upperCase(member.fileName)).second ||
          upperCase(member.fileName) == "COSMO1.VOL.TXT")
        std::abort();
  } else {
    for (const char c : cosmoUnpackFaultText(unpacked.error()))
      if (static_cast<unsigned char>(c) < 32 || c == 127) std::abort();
  }
  const auto packed =
      packCosmoList(archive, [&archive](const std::string&) -> std::optional<Bytes> { return archive; });
  if (packed) buildCosmoArchive(packed.value());
  return 0;
}
