#include "exe/lzexe.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// The decompressor's segment, counted from its CS:0000.
constexpr uint32_t kParamBytes091 = 0x0E;  // IP, CS, SP, SS, compressed paragraphs, extra paragraphs, segment bytes
constexpr uint32_t kParamBytes090 = 0x12;  // the same, then the checksum word and one more word
constexpr uint32_t kChecksumAt090 = 0x0E;
constexpr uint32_t kRelocTable091 = 0x158;
constexpr uint32_t kRelocTable090 = 0x19D;
constexpr uint32_t kSegments090 = 16;  // one count per 64K frame, 0000 to F000

constexpr uint32_t kRelocTableAt = 0x1C;  // e_lfarlc of the packed and of the unpacked file
constexpr uint32_t kHeaderAlign = 512;

struct Relocation {
  uint16_t offset;
  uint16_t segment;
};

uint16_t u16(const Bytes& b, size_t at) { return readU16(b, static_cast<int64_t>(at)); }

// 0.91: each entry is a distance from the previous entry's linear address, one
// byte (1 to 255) or 00 and a word; 00 0000 moves 0xFFF0 bytes on without an
// entry, 00 0001 ends the table. Entries come back as paragraph:offset with the
// offset below 16, as the decompressor applies them.
bool readRelocations091(const Bytes& exe, size_t at, size_t end, std::vector<Relocation>& out) {
  uint32_t linear = 0;
  for (;;) {
    if (at >= end) return false;
    uint32_t step = static_cast<uint8_t>(exe[at++]);
    bool entry = true;
    if (step == 0) {
      if (end - at < 2) return false;
      step = u16(exe, at);
      at += 2;
      if (step == 1) return true;
      if (step == 0) {
        step = 0xFFF0;
        entry = false;
      }
    }
    linear += step;
    if (linear > 0xFFFFF) return false;
    if (entry) out.push_back({static_cast<uint16_t>(linear & 0x0F), static_cast<uint16_t>(linear >> 4)});
  }
}

// 0.90: for each 64K frame in turn a count word and that many offset words.
bool readRelocations090(const Bytes& exe, size_t at, size_t end, std::vector<Relocation>& out) {
  for (uint32_t frame = 0; frame < kSegments090; ++frame) {
    if (end - at < 2) return false;
    const uint32_t count = u16(exe, at);
    at += 2;
    if ((end - at) / 2 < count) return false;
    for (uint32_t i = 0; i < count; ++i, at += 2) out.push_back({u16(exe, at), static_cast<uint16_t>(frame << 12)});
  }
  return true;
}

// The compressed load image: 16-bit words of flag bits, lowest bit first, with
// the data bytes between them. A word is fetched as soon as the last bit of
// the previous one is taken.
//   1            literal byte
//   00 b b       copy of 2 to 5 bytes, distance 1 to 256 from one byte
//   01           copy with two bytes lo, hi: distance 1 to 8192 from lo and
//                the top five bits of hi; length 3 to 9 from hi's low three
//                bits, or when they are 0 a third byte: 0 ends the stream,
//                1 marks the decompressor's segment change, n is length n + 1.
// Writes the image into out from outStart on and returns its length.
Result<size_t, LzexeError> decompress(const Bytes& exe, size_t from, size_t end, Bytes& out, size_t outStart) {
  // One code reads at most a flag word and three bytes. With that much zero
  // padding behind the input no read needs a check of its own: a code that
  // ran past the end shows before the next one starts, or before the end
  // mark is taken.
  constexpr size_t kCodeBytes = 5;
  constexpr size_t kLongestCopy = 256;
  std::vector<uint8_t> input(end - from + kCodeBytes, 0);
  std::memcpy(input.data(), exe.data() + from, end - from);
  const uint8_t* in = input.data();
  const size_t inEnd = end - from;
  size_t at = 0;

  const size_t outEnd = outStart + kMaxLzexeImage;
  uint8_t* dst = nullptr;
  // Programs rarely pack to less than a quarter; the buffer doubles when they do.
  auto grow = [&](size_t atLeast) {
    out.resize(std::min(outEnd, std::max({atLeast, 2 * out.size(), outStart + 4 * inEnd})));
    dst = reinterpret_cast<uint8_t*>(out.data());
  };
  grow(outStart + kLongestCopy);
  size_t pos = outStart;

  uint32_t flags = 0;
  int left = 0;
  auto fetchWord = [&] {
    flags = static_cast<uint32_t>(in[at]) | (static_cast<uint32_t>(in[at + 1]) << 8);
    at += 2;
    left = 16;
  };
  auto bit = [&]() -> uint32_t {
    const uint32_t b = flags & 1;
    flags >>= 1;
    if (--left == 0) fetchWord();
    return b;
  };

  fetchWord();
  for (;;) {
    if (at > inEnd) return failure(LzexeError::BadCompressedStream);
    if (out.size() - pos < kLongestCopy && out.size() < outEnd) grow(pos + kLongestCopy);
    if (bit()) {
      if (pos == outEnd) return failure(LzexeError::OutputTooLarge);
      dst[pos++] = in[at++];
      continue;
    }
    uint32_t distance = 0;
    uint32_t length = 0;
    if (!bit()) {
      length = bit() << 1;
      length |= bit();
      length += 2;
      distance = 0x100 - in[at++];
    } else {
      const uint32_t lo = in[at];
      const uint32_t hi = in[at + 1];
      at += 2;
      distance = 0x2000 - (lo | ((hi & 0xF8) << 5));
      length = (hi & 0x07) + 2;
      if (length == 2) {
        const uint32_t extra = in[at++];
        if (extra == 0) {
          if (at > inEnd) return failure(LzexeError::BadCompressedStream);
          return pos - outStart;
        }
        if (extra == 1) continue;
        length = extra + 1;
      }
    }
    if (distance > pos - outStart) return failure(LzexeError::BadCompressedStream);
    if (length > outEnd - pos) return failure(LzexeError::OutputTooLarge);
    uint8_t* to = dst + pos;
    const uint8_t* source = to - distance;
    if (distance >= length) {
      std::memcpy(to, source, length);
    } else if (distance == 1) {
      std::memset(to, *source, length);
    } else {
      for (uint32_t i = 0; i < length; ++i) to[i] = source[i];
    }
    pos += length;
  }
}

}  // namespace

LzexeVersion lzexeVersion(const Bytes& exe) {
  if (exe.size() < 0x20 || exe.compare(0, 2, "MZ") != 0) return LzexeVersion::NotPacked;
  if (u16(exe, 0x06) != 0 || u16(exe, 0x18) != kRelocTableAt) return LzexeVersion::NotPacked;
  if (exe.compare(0x1C, 4, "LZ09") == 0) return LzexeVersion::V090;
  if (exe.compare(0x1C, 4, "LZ91") == 0) return LzexeVersion::V091;
  return LzexeVersion::NotPacked;
}

Result<UnpackedExe, LzexeError> unpackLzexe(const Bytes& exe) {
  const LzexeVersion version = lzexeVersion(exe);
  if (version == LzexeVersion::NotPacked) return failure(LzexeError::NotPacked);
  const bool v090 = version == LzexeVersion::V090;

  // All positions in 64 bits: the header's words can place them anywhere up to 2 MiB.
  const uint64_t imageStart = uint64_t{u16(exe, 0x08)} * 16;
  const uint64_t segment = imageStart + uint64_t{u16(exe, 0x16)} * 16;
  if (segment + (v090 ? kParamBytes090 : kParamBytes091) > exe.size()) return failure(LzexeError::Truncated);
  const size_t seg = static_cast<size_t>(segment);
  const uint16_t ip = u16(exe, seg);
  const uint16_t cs = u16(exe, seg + 2);
  const uint16_t sp = u16(exe, seg + 4);
  const uint16_t ss = u16(exe, seg + 6);
  const uint32_t dataParagraphs = u16(exe, seg + 8);
  const uint32_t extraParagraphs = u16(exe, seg + 10);
  const uint32_t segmentBytes = u16(exe, seg + 12);
  const uint32_t tableAt = v090 ? kRelocTable090 : kRelocTable091;

  if (segment + segmentBytes > exe.size()) return failure(LzexeError::Truncated);
  if (segmentBytes < tableAt) return failure(LzexeError::BadHeader);
  if (segment - imageStart < uint64_t{dataParagraphs} * 16) return failure(LzexeError::BadHeader);

  if (v090) {
    uint32_t sum = 0;
    for (size_t i = 0; i < segmentBytes; ++i)
      if (i != kChecksumAt090 && i != kChecksumAt090 + 1) sum += static_cast<uint8_t>(exe[seg + i]);
    if ((sum & 0xFFFF) != u16(exe, seg + kChecksumAt090)) return failure(LzexeError::BadChecksum);
  }

  std::vector<Relocation> relocations;
  const size_t tableEnd = seg + segmentBytes;
  const bool tableOk = v090 ? readRelocations090(exe, seg + tableAt, tableEnd, relocations)
                            : readRelocations091(exe, seg + tableAt, tableEnd, relocations);
  if (!tableOk) return failure(LzexeError::RelocationTableDamaged);

  const size_t headerUsed = kRelocTableAt + 4 * relocations.size();
  const size_t headerSize = (headerUsed + kHeaderAlign - 1) / kHeaderAlign * kHeaderAlign;
  UnpackedExe unpacked;
  unpacked.version = version;
  unpacked.loadImageOffset = static_cast<uint32_t>(headerSize);
  Bytes& out = unpacked.exe;
  out.assign(headerSize, '\0');
  const size_t dataStart = seg - dataParagraphs * 16;
  const Result<size_t, LzexeError> image = decompress(exe, dataStart, seg, out, headerSize);
  if (!image.ok()) return failure(image.error());
  const size_t total = headerSize + image.value();
  out.resize(total);
  out.replace(0, 2, "MZ");
  putU16(out, 0x02, total % 512);
  putU16(out, 0x04, (total + 511) / 512);
  putU16(out, 0x06, static_cast<uint32_t>(relocations.size()));
  putU16(out, 0x08, static_cast<uint32_t>(headerSize / 16));
  // The packer added its own needs to the allocation words: the extra
  // paragraphs, the segment's paragraphs and 9 more; maxalloc was held at
  // FFFF when the sum would overflow, which cannot be undone. It never
  // writes a maxalloc of 0, so such a file keeps both words as they are.
  uint32_t minAlloc = u16(exe, 0x0A);
  uint32_t maxAlloc = u16(exe, 0x0C);
  if (maxAlloc != 0) {
    const uint32_t added = extraParagraphs + (segmentBytes + 15) / 16 + 9;
    minAlloc = (minAlloc - added) & 0xFFFF;
    if (maxAlloc != 0xFFFF) maxAlloc = (maxAlloc - added) & 0xFFFF;
  }
  putU16(out, 0x0A, minAlloc);
  putU16(out, 0x0C, maxAlloc);
  putU16(out, 0x0E, ss);
  putU16(out, 0x10, sp);
  putU16(out, 0x12, u16(exe, 0x12));
  putU16(out, 0x14, ip);
  putU16(out, 0x16, cs);
  putU16(out, 0x18, kRelocTableAt);
  putU16(out, 0x1A, u16(exe, 0x1A));
  for (size_t i = 0; i < relocations.size(); ++i) {
    putU16(out, kRelocTableAt + 4 * i, relocations[i].offset);
    putU16(out, kRelocTableAt + 4 * i + 2, relocations[i].segment);
  }
  return unpacked;
}

const char* lzexeVersionText(LzexeVersion version) {
  switch (version) {
    case LzexeVersion::V090: return "LZEXE 0.90";
    case LzexeVersion::V091: return "LZEXE 0.91";
    case LzexeVersion::NotPacked: break;
  }
  return "";
}

const char* lzexeErrorText(LzexeError error) {
  switch (error) {
    case LzexeError::NotPacked: return "The executable is not packed with LZEXE.";
    case LzexeError::Truncated: return "The packed executable is cut short.";
    case LzexeError::BadHeader: return "The packed executable's header is damaged.";
    case LzexeError::BadChecksum: return "The packed executable's decompressor is damaged.";
    case LzexeError::RelocationTableDamaged: return "The packed executable's relocation table is damaged.";
    case LzexeError::BadCompressedStream: return "The packed executable's compressed image is damaged.";
    case LzexeError::OutputTooLarge: return "The packed executable unpacks to more than 1 MiB.";
  }
  return "";
}
