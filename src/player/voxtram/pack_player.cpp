// Build tool: packs the command file and the player into OMBRELIX.DAT and
// writes the package's SHA-256 as a source file for the editor.
//   ombrelix-playerpack OUT.DAT CHECKSUM.cpp PLAYSND.BAT PLAYER
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/bytes.h"
#include "platform/sha256.h"

namespace {

bool readFile(const std::string& path, Bytes& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::stringstream ss;
  ss << in.rdbuf();
  out = ss.str();
  return !in.bad();
}

bool writeFile(const std::string& path, const Bytes& content) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(content.data(), static_cast<std::streamsize>(content.size()));
  return static_cast<bool>(out);
}

// One directory record: a 12-byte name padded with 0x00, the data offset and
// length as signed 32-bit numbers.
void appendRecord(Bytes& package, const std::string& name, uint32_t offset, uint32_t length) {
  Bytes field = name.substr(0, 12);
  field.resize(12, '\0');
  package += field;
  appendU32(package, offset);
  appendU32(package, length);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5) {
    std::fprintf(stderr, "usage: %s OUT.DAT CHECKSUM.cpp PLAYSND.BAT PLAYER\n", argv[0]);
    return 2;
  }
  Bytes script, player;
  if (!readFile(argv[3], script) || !readFile(argv[4], player)) {
    std::fprintf(stderr, "%s: cannot read the files to pack\n", argv[0]);
    return 1;
  }
  Bytes package;
  const uint32_t first = 60;
  appendRecord(package, "PLAYSND.BAT", first, static_cast<uint32_t>(script.size()));
  appendRecord(package, "VOXTRAM.EXE", first + static_cast<uint32_t>(script.size()),
               static_cast<uint32_t>(player.size()));
  // The player links its libraries from the system, so no SDL.DLL is shipped.
  package.append(20, '\0');
  package += script;
  package += player;
  const std::string source = "// Written by the build: the SHA-256 of the OMBRELIX.DAT it packed.\n"
                             "extern const char kPlayerPackageSha256[];\n"
                             "const char kPlayerPackageSha256[] = \"" +
                             sha256Hex(package) + "\";\n";
  if (!writeFile(argv[1], package) || !writeFile(argv[2], source)) {
    std::fprintf(stderr, "%s: cannot write the package\n", argv[0]);
    return 1;
  }
  return 0;
}
