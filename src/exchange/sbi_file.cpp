// SBI, the Sound Blaster instrument file of Creative's SBTimbre, as the
// ModdingWiki ("SBI Format") and the PC-GPE ("Creative Labs File Formats")
// describe it:
//
//   0x00 char[4]  "SBI" 1A (some tools write 1D for 1A)
//   0x04 char[32] the instrument's name, zero-terminated
//   0x24 modulator characteristic (register 20)   0x25 carrier's (23)
//   0x26 modulator scale/level (40)               0x27 carrier's (43)
//   0x28 modulator attack/decay (60)              0x29 carrier's (63)
//   0x2A modulator sustain/release (80)           0x2B carrier's (83)
//   0x2C modulator wave select (E0)               0x2D carrier's (E3)
//   0x2E feedback/connection (C0)
//   0x2F-0x33 reserved (SBTimbre keeps its percussion settings there)
//
// The game's instrument has the same eleven register bytes in the same order,
// then voice, mode and three unused bytes, which go into the five reserved
// bytes, and the block, which SBI has no place for.
#include "exchange/sbi_file.h"

namespace {

constexpr size_t kNameAt = 4;
constexpr size_t kNameBytes = 32;
constexpr size_t kInstrumentAt = kNameAt + kNameBytes;
constexpr size_t kRegisterBytes = 11;

}  // namespace

Bytes writeSbiFile(const Bytes& instrument, const std::string& name) {
  Bytes out("SBI\x1A", 4);
  Bytes field = name.substr(0, std::min(name.find('\0'), kNameBytes - 1));
  field.resize(kNameBytes, '\0');
  out += field;
  for (size_t i = 0; i < kSbiInstrumentBytes; ++i) appendU8(out, byteAt(instrument, static_cast<int64_t>(i)));
  return out;
}

Result<SbiInstrument, std::string> readSbiFile(const Bytes& file) {
  if (file.size() < 4 || file.compare(0, 3, "SBI") != 0 || (file[3] != '\x1A' && file[3] != '\x1D'))
    return failure(std::string("This is not an SBI instrument file: it does not start with SBI and byte 1A."));
  if (file.size() < kInstrumentAt + kRegisterBytes)
    return failure("The SBI file is cut short: it holds " + std::to_string(file.size()) + " bytes, an instrument " +
                   std::to_string(kInstrumentAt + kRegisterBytes) + " at least.");
  SbiInstrument out;
  const Bytes name = file.substr(kNameAt, kNameBytes);
  out.name = name.substr(0, name.find('\0'));
  out.instrument = sliceBytes(file, kInstrumentAt, kSbiInstrumentBytes);
  out.instrument.resize(kSbiInstrumentBytes, '\0');
  return out;
}
