// LZEXE 0.90 and 0.91 packed DOS executables, unpacked in memory.
//
// A packed file is a 32-byte MZ header whose reserved words at 0x1C hold
// "LZ09" or "LZ91", the compressed load image, and the decompressor's segment
// (initial CS:0000): a parameter block (the program's IP, CS, SP, SS, the
// compressed size in paragraphs, the extra paragraphs the decompressor needs,
// the segment's length in bytes, and for 0.90 a checksum of the segment), the
// decompressor's code, and the packed relocation table.
#pragma once
#include <cstdint>

#include "platform/bytes.h"
#include "platform/result.h"

enum class LzexeVersion { NotPacked, V090, V091 };

enum class LzexeError {
  NotPacked,               // no LZEXE mark, or not an MZ executable
  Truncated,               // the file ends before the decompressor's segment does
  BadHeader,               // the parameter block places the data or the table outside the file's layout
  BadChecksum,             // 0.90: the decompressor's segment does not add up to its checksum
  RelocationTableDamaged,  // the table runs past its segment or addresses beyond 1 MiB
  BadCompressedStream,     // a copy reaches before the start, or the stream ends without its end mark
  OutputTooLarge,          // the load image would exceed kMaxLzexeImage
};

// No real-mode program's load image can be larger (the 640K limit, with room to spare).
constexpr uint32_t kMaxLzexeImage = 0x100000;

struct UnpackedExe {
  // An ordinary MZ file as an unpacking tool writes it: the 28 header bytes,
  // the relocation table at 0x1C, zero bytes up to a multiple of 512, then the
  // load image.
  Bytes exe;
  LzexeVersion version = LzexeVersion::NotPacked;
  // Where the load image starts in exe (header paragraphs x 16). Offsets into
  // the image as the game is loaded in memory (the patch script's offsets)
  // are file offsets minus this.
  uint32_t loadImageOffset = 0;
};

// The version whose mark the file carries. Strict as the packer itself is when
// it refuses a file it has already packed: "MZ", no relocation entries, the
// relocation table offset 0x1C, and the mark.
LzexeVersion lzexeVersion(const Bytes& exe);

// The unpacked executable, or why it cannot be had. The input is never changed.
Result<UnpackedExe, LzexeError> unpackLzexe(const Bytes& exe);

// "LZEXE 0.90" or "LZEXE 0.91"; empty for NotPacked.
const char* lzexeVersionText(LzexeVersion version);
// A short sentence for the user.
const char* lzexeErrorText(LzexeError error);
