// Writes the seed corpus of every fuzz target: CORPUS/<target>/<seed>.
#include <cstdio>
#include <string>

#include "fixtures.h"
#include "platform/files.h"

namespace {

bool seed(const std::string& root, const std::string& target, const std::string& name, const Bytes& bytes) {
  return makeFolder(root + "/" + target) && writeFileAtomic(root + "/" + target + "/" + name, bytes);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: ombrelix-mkcorpus FOLDER\n");
    return 2;
  }
  const std::string root = argv[1];
  bool ok = makeFolder(root);
  ok = ok && seed(root, "snd_file_fuzz", "demo", buildSndFile(demoSndSounds()));
  Bytes decode(1020, '\0');
  for (int n = 0; n < 255; ++n) {
    // A dictionary that codes every byte as its own 8 bits.
    auto rev = [](int v) {
      int r = 0;
      for (int b = 0; b < 8; ++b) r |= ((v >> b) & 1) << (7 - b);
      return r;
    };
    const int l = n < 128 ? rev(2 * n) : 256 + 2 * (n - 128);
    const int r = n < 128 ? rev(2 * n + 1) : 256 + 2 * (n - 128) + 1;
    putU32(decode, 4 * n, static_cast<uint32_t>(l) | (static_cast<uint32_t>(r) << 16));
  }
  decode.resize(1020);
  appendU32(decode, 12);
  decode += "Hello, Keen!";
  ok = ok && seed(root, "decode_chunk_fuzz", "passthrough", decode);
  if (!ok) {
    std::fprintf(stderr, "ombrelix-mkcorpus: cannot write into %s\n", root.c_str());
    return 1;
  }
  return 0;
}
