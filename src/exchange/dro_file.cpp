// DOSBox Raw OPL (DRO), as DOSBox 0.73 and later write it (version 2.0) and
// as the earlier releases did (version 0.1); the layout follows DOSBox's
// capture code (hardware/adlib.cpp) and the format's description on the
// ModdingWiki ("DRO Format"). All numbers are little-endian.
//
// Version 2.0:
//   0  char[8]  "DBRAWOPL"
//   8  uint16   major version, 2        10 uint16 minor version, 0
//   12 uint32   length in pairs (register/value pairs, delays included)
//   16 uint32   length in milliseconds
//   20 uint8    hardware: 0 OPL2, 1 dual OPL2, 2 OPL3
//   21 uint8    format: 0, pairs interleaved
//   22 uint8    compression: 0, none
//   23 uint8    short delay code: the pair's value + 1 milliseconds
//   24 uint8    long delay code: (the pair's value + 1) x 256 milliseconds
//   25 uint8    codemap size, at most 128
//   26 uint8[]  codemap: code -> register
//   then the pairs: code, value. A code other than the delay codes names
//   codemap[code & 0x7F]; bit 7 set sends the write to the second bank
//   (registers 100-1FF of an OPL3, or the second chip).
//
// Version 0.1 (major and minor read swapped, so its words are 00 00 01 00):
//   12 uint32   length in milliseconds
//   16 uint32   length of the data in bytes
//   20 uint8    hardware: 0 OPL2, 1 OPL3, 2 dual OPL2; in most files three
//               zero bytes follow (a 32-bit field), in the earliest the data
//               starts there
//   then the data: 00 nn delay nn + 1 ms; 01 nnnn delay nnnn + 1 ms;
//   02 low chip (bank); 03 high chip; 04 rr vv a write to register rr even
//   when it is 00-04; any other byte rr, vv a write.
#include "exchange/dro_file.h"

#include <array>

namespace {

const char kSignature[] = "DBRAWOPL";
constexpr size_t kV2HeaderBytes = 26;
constexpr size_t kV01HeaderBytes = 21;
constexpr size_t kMaxCodemap = 128;
// Codes 0..125 name registers; the two delay codes follow the codemap.
constexpr size_t kMaxRegisters = kMaxCodemap - 2;

Failure<DroFault> fault(DroFaultKind kind, std::string text) { return failure(DroFault{kind, std::move(text)}); }

std::string count(uint64_t n) { return std::to_string(n); }

Result<DroCapture, DroFault> readVersion2(const Bytes& file) {
  if (file.size() < kV2HeaderBytes) return fault(DroFaultKind::Damaged, "The DRO file ends inside its header.");
  const uint64_t pairs = readU32(file, 12);
  const uint8_t hardware = byteAt(file, 20);
  if (hardware > 2)
    return fault(DroFaultKind::Damaged, "The DRO file names an unknown kind of chip (" + count(hardware) + ").");
  if (byteAt(file, 21) != 0 || byteAt(file, 22) != 0)
    return fault(DroFaultKind::Unsupported,
                 "The DRO file uses a data format or compression other than DOSBox's own (format " +
                     count(byteAt(file, 21)) + ", compression " + count(byteAt(file, 22)) + ").");
  const uint8_t shortDelay = byteAt(file, 23), longDelay = byteAt(file, 24);
  const size_t mapSize = byteAt(file, 25);
  if (mapSize > kMaxCodemap)
    return fault(DroFaultKind::Damaged,
                 "The DRO file's codemap of " + count(mapSize) + " registers is longer than 128.");
  if (file.size() < kV2HeaderBytes + mapSize)
    return fault(DroFaultKind::Damaged, "The DRO file ends inside its codemap.");
  const Bytes codemap = file.substr(kV2HeaderBytes, mapSize);
  const size_t dataStart = kV2HeaderBytes + mapSize;
  const uint64_t held = (file.size() - dataStart) / 2;
  if (pairs > held)
    return fault(DroFaultKind::Damaged, "The DRO file is cut short: its header counts " + count(pairs) +
                                            " register writes and delays, the file holds " + count(held) + ".");
  DroCapture capture;
  capture.hardware = static_cast<DroHardware>(hardware);
  capture.writes.perSecond = 1000;
  uint64_t now = 0;
  for (uint64_t i = 0; i < pairs; ++i) {
    const size_t at = dataStart + 2 * i;
    const uint8_t code = byteAt(file, at), value = byteAt(file, at + 1);
    if (code == shortDelay) {
      now += value + 1u;
    } else if (code == longDelay) {
      now += (value + 1u) * 256u;
    } else {
      const size_t index = code & 0x7F;
      if (index >= mapSize)
        return fault(DroFaultKind::Damaged, "The DRO file's write " + count(i) + " uses code " + count(code) +
                                                ", beyond its codemap of " + count(mapSize) + " registers.");
      capture.writes.writes.push_back({now, byteAt(codemap, index), value, (code & 0x80) != 0});
    }
  }
  capture.writes.length = now;
  return capture;
}

Result<DroCapture, DroFault> readVersion01(const Bytes& file) {
  if (file.size() < kV01HeaderBytes) return fault(DroFaultKind::Damaged, "The DRO file ends inside its header.");
  const uint64_t bytes = readU32(file, 16);
  const uint8_t hardware = byteAt(file, 20);
  if (hardware > 2)
    return fault(DroFaultKind::Damaged, "The DRO file names an unknown kind of chip (" + count(hardware) + ").");
  size_t start = kV01HeaderBytes;
  // The 32-bit hardware field of later files: three zero bytes.
  if (file.size() >= kV01HeaderBytes + 3 && byteAt(file, 21) == 0 && byteAt(file, 22) == 0 && byteAt(file, 23) == 0)
    start += 3;
  const uint64_t held = file.size() - start;
  if (bytes > held)
    return fault(DroFaultKind::Damaged, "The DRO file is cut short: its header counts " + count(bytes) +
                                            " bytes of data, the file holds " + count(held) + ".");
  const Bytes data = file.substr(start, static_cast<size_t>(bytes));
  DroCapture capture;
  // Version 0.1 numbers the chips otherwise: 1 is the OPL3, 2 the dual OPL2.
  capture.hardware = hardware == 1 ? DroHardware::Opl3 : hardware == 2 ? DroHardware::DualOpl2 : DroHardware::Opl2;
  capture.writes.perSecond = 1000;
  uint64_t now = 0;
  bool high = false;
  const auto cut = [] { return fault(DroFaultKind::Damaged, "The DRO file's data ends inside a command."); };
  for (size_t i = 0; i < data.size();) {
    const uint8_t code = byteAt(data, i);
    switch (code) {
      case 0x00:
        if (i + 2 > data.size()) return cut();
        now += byteAt(data, i + 1) + 1u;
        i += 2;
        break;
      case 0x01:
        if (i + 3 > data.size()) return cut();
        now += readU16(data, i + 1) + 1u;
        i += 3;
        break;
      case 0x02:
      case 0x03:
        high = code == 0x03;
        i += 1;
        break;
      case 0x04:
        if (i + 3 > data.size()) return cut();
        capture.writes.writes.push_back({now, byteAt(data, i + 1), byteAt(data, i + 2), high});
        i += 3;
        break;
      default:
        if (i + 2 > data.size()) return cut();
        capture.writes.writes.push_back({now, code, byteAt(data, i + 1), high});
        i += 2;
        break;
    }
  }
  capture.writes.length = now;
  return capture;
}

void appendDelay(Bytes& pairs, uint64_t& pairCount, uint64_t ms, uint8_t shortCode, uint8_t longCode) {
  while (ms > 0) {
    if (ms >= 256) {
      const uint64_t n = std::min<uint64_t>(ms / 256, 256);
      appendU8(pairs, longCode);
      appendU8(pairs, static_cast<uint32_t>(n - 1));
      ms -= n * 256;
    } else {
      appendU8(pairs, shortCode);
      appendU8(pairs, static_cast<uint32_t>(ms - 1));
      ms = 0;
    }
    ++pairCount;
  }
}

}  // namespace

uint64_t millisecondsOf(uint64_t at, uint64_t perSecond) {
  if (perSecond == 0) return 0;
  return (at * 2000 + perSecond) / (2 * perSecond);
}

Result<DroCapture, DroFault> readDroFile(const Bytes& file) {
  if (file.size() < 12 || file.compare(0, 8, kSignature) != 0)
    return fault(DroFaultKind::NotDro, "This is not a DOSBox capture (DRO file): it does not start with DBRAWOPL.");
  const uint16_t first = readU16(file, 8), second = readU16(file, 10);
  if (first == 2 && second == 0) return readVersion2(file);
  if (first == 0 && second == 1) return readVersion01(file);
  return fault(DroFaultKind::UnknownVersion, "This DRO file is of version " + count(first) + "." + count(second) +
                                                 "; versions 2.0 and 0.1 are read.");
}

Result<Bytes, DroFault> writeDroFile(const OplWrites& writes) {
  // The codemap in the order the registers are first written.
  std::array<int, 256> codeOf{};
  codeOf.fill(-1);
  Bytes codemap;
  bool secondBank = false;
  for (const OplWrite& w : writes.writes) {
    secondBank = secondBank || w.secondBank;
    if (codeOf[w.reg] >= 0) continue;
    if (codemap.size() == kMaxRegisters)
      return fault(DroFaultKind::TooManyRegisters, "The sound writes more than " + count(kMaxRegisters) +
                                                       " different registers, more than a DRO file can name.");
    codeOf[w.reg] = static_cast<int>(codemap.size());
    codemap.push_back(static_cast<char>(w.reg));
  }
  const uint8_t shortCode = static_cast<uint8_t>(codemap.size());
  const uint8_t longCode = static_cast<uint8_t>(codemap.size() + 1);
  Bytes pairs;
  uint64_t pairCount = 0;
  uint64_t now = 0;
  for (const OplWrite& w : writes.writes) {
    const uint64_t ms = millisecondsOf(w.at, writes.perSecond);
    if (ms > now) appendDelay(pairs, pairCount, ms - now, shortCode, longCode);
    now = std::max(now, ms);
    appendU8(pairs, static_cast<uint32_t>(codeOf[w.reg] | (w.secondBank ? 0x80 : 0)));
    appendU8(pairs, w.value);
    ++pairCount;
  }
  const uint64_t end = std::max(now, millisecondsOf(writes.length, writes.perSecond));
  appendDelay(pairs, pairCount, end - now, shortCode, longCode);
  if (end > UINT32_MAX || pairCount > UINT32_MAX)
    return fault(DroFaultKind::TooLong, "The sound lasts longer than a DRO file can count (49 days).");

  Bytes out(kSignature, 8);
  appendU16(out, 2);
  appendU16(out, 0);
  appendU32(out, static_cast<uint32_t>(pairCount));
  appendU32(out, static_cast<uint32_t>(end));
  appendU8(out, static_cast<uint32_t>(secondBank ? DroHardware::Opl3 : DroHardware::Opl2));
  appendU8(out, 0);  // format
  appendU8(out, 0);  // compression
  appendU8(out, shortCode);
  appendU8(out, longCode);
  appendU8(out, static_cast<uint32_t>(codemap.size()));
  return out + codemap + pairs;
}
