// Plain MZ executables and an LZEXE 0.90 / 0.91 packer for them, made by our
// own code for the tests and the fuzz seeds. The packed files have the
// layout the real packer writes (its header words, the decompressor's
// parameter block, its packed relocation tables and its compressed stream,
// chosen by the same match search); the decompressor's code itself is filler
// of the right length, so the files do not run under DOS.
#pragma once
#include <cstdint>
#include <vector>

#include "exe/lzexe.h"
#include "platform/bytes.h"

struct MzRelocation {
  uint16_t offset = 0;
  uint16_t segment = 0;
};

struct MzProgram {
  Bytes image;  // the load image
  std::vector<MzRelocation> relocations;
  uint16_t minAlloc = 0;
  uint16_t maxAlloc = 0xFFFF;
  uint16_t ss = 0;
  uint16_t sp = 0;
  uint16_t ip = 0;
  uint16_t cs = 0;
};

enum class LoadImageKind {
  Runs,     // runs of one value, 1 to 2000 bytes long
  Random,   // noise: mostly literals
  Program,  // recurring code snippets with changing operands, word tables, text, zero runs
  Zeros,
};
// A load image of that kind, the same for the same seed.
Bytes syntheticLoadImage(LoadImageKind kind, size_t size, uint32_t seed);

// An MZ file: the 28 header bytes, the relocation table at 0x1C, zero bytes
// up to a multiple of headerAlign (16 or 512), then the image.
Bytes buildMzExecutable(const MzProgram& program, uint32_t headerAlign = 16);

// How often each code of the compressed stream occurs.
struct LzexeCodeCounts {
  int literals = 0;
  int shortCopies = 0;     // 2 to 5 bytes, distance up to 256
  int longCopies = 0;      // 3 to 9 bytes, length in the distance word
  int extendedCopies = 0;  // 10 to 253 bytes, length in a third byte
  int segmentMarks = 0;    // one after every 0xA000 bytes of output
};

struct LzexeStream {
  Bytes bytes;  // flag words and data bytes, up to and including the end mark's
  // The paragraphs by which the decompressed image overtakes the compressed
  // one at worst, plus 16: how far the decompressor moves the data up first.
  uint16_t extraParagraphs = 0;
  LzexeCodeCounts counts;
};

// The load image compressed as the packer does it.
LzexeStream compressLzexe(const Bytes& image);

// The packed file from its parts; the stream and the relocation table go in
// as given, so tests can write their own.
struct LzexeParts {
  LzexeVersion version = LzexeVersion::V091;
  Bytes stream;
  Bytes relocationTable;
  uint16_t extraParagraphs = 16;
  // The program's own header words.
  uint16_t minAlloc = 0;
  uint16_t maxAlloc = 0xFFFF;
  uint16_t ss = 0;
  uint16_t sp = 0;
  uint16_t ip = 0;
  uint16_t cs = 0;
};
Bytes assembleLzexe(const LzexeParts& parts);

// The packed relocation table of each version for these entries (sorted by
// linear address first, as the packer does).
Bytes packRelocations091(const std::vector<MzRelocation>& relocations);
Bytes packRelocations090(const std::vector<MzRelocation>& relocations);

// A plain MZ file packed. Empty when the packer cannot express the file:
// not an MZ file, an entry beyond the first MiB, for 0.91 an entry at linear
// address 0 or two at the same address (the table counts distances, and a
// distance of 0 has no code), for 0.90 more than 65535 entries in one 64K
// frame, or a decompressor segment over 64K. A load image of 0 bytes comes
// back from the real packer as one zero byte, and from this one too.
Bytes packLzexe(const Bytes& plainExe, LzexeVersion version, LzexeCodeCounts* counts = nullptr);
