// VGM, version 1.51, as the VGM specification (vgm_spec, vgmrips.net)
// describes it, with only the YM3812 in use. All numbers are little-endian;
// an offset field counts from its own position.
//
//   0x00 "Vgm "                 0x04 end-of-file offset (file size - 4)
//   0x08 version 0x00000151     0x14 GD3 offset
//   0x18 total samples          0x1C loop offset (0: no loop)
//   0x20 loop samples           0x34 data offset (0x4C: data at 0x80)
//   0x50 YM3812 clock (3579545 Hz); every other clock 0; header 0x80 bytes
// Commands: 5A aa dd writes dd to YM3812 register aa; 61 nnnn waits nnnn
// samples (at 44100 a second); 62 waits 735, 63 waits 882; 66 ends.
// The GD3 tag: "Gd3 ", version 0x00000100, the length of the texts, then
// eleven zero-terminated UTF-16LE texts: track (English, Japanese), game
// (E, J), system (E, J), author (E, J), release date, converter, notes.
#include "exchange/vgm_file.h"

#include <vector>

namespace {

constexpr size_t kHeaderBytes = 0x80;

// The texts are taken as Latin-1: every byte one UTF-16 unit.
void appendUtf16(Bytes& out, const std::string& text) {
  for (unsigned char c : text) {
    if (c == 0) break;
    appendU16(out, c);
  }
  appendU16(out, 0);
}

void appendWait(Bytes& out, uint64_t samples) {
  while (samples > 0) {
    if (samples == 735) {
      appendU8(out, 0x62);
      return;
    }
    if (samples == 882) {
      appendU8(out, 0x63);
      return;
    }
    const uint64_t n = std::min<uint64_t>(samples, 0xFFFF);
    appendU8(out, 0x61);
    appendU16(out, static_cast<uint32_t>(n));
    samples -= n;
  }
}

uint64_t sampleOf(uint64_t at, uint64_t perSecond) { return perSecond == 0 ? 0 : at * kVgmSampleRate / perSecond; }

}  // namespace

Bytes writeVgmFile(const OplWrites& writes, const VgmTags& tags) {
  Bytes data;
  uint64_t now = 0;
  for (const OplWrite& w : writes.writes) {
    if (w.secondBank) continue;
    const uint64_t at = sampleOf(w.at, writes.perSecond);
    if (at > now) appendWait(data, at - now);
    now = std::max(now, at);
    appendU8(data, 0x5A);
    appendU8(data, w.reg);
    appendU8(data, w.value);
  }
  const uint64_t total = std::max(now, sampleOf(writes.length, writes.perSecond));
  appendWait(data, total - now);
  appendU8(data, 0x66);

  Bytes texts;
  for (const std::string& t : {tags.track, std::string(), tags.game, std::string(), tags.system, std::string(),
                               tags.author, std::string(), std::string(), tags.converter, tags.notes})
    appendUtf16(texts, t);
  Bytes gd3("Gd3 ");
  appendU32(gd3, 0x00000100);
  appendU32(gd3, static_cast<uint32_t>(texts.size()));
  gd3 += texts;

  Bytes out(kHeaderBytes, '\0');
  out.replace(0, 4, "Vgm ");
  const size_t gd3At = kHeaderBytes + data.size();
  putU32(out, 0x04, static_cast<uint32_t>(gd3At + gd3.size() - 4));
  putU32(out, 0x08, 0x00000151);
  putU32(out, 0x14, static_cast<uint32_t>(gd3At - 0x14));
  putU32(out, 0x18, static_cast<uint32_t>(total));
  putU32(out, 0x34, static_cast<uint32_t>(kHeaderBytes - 0x34));
  putU32(out, 0x50, kYm3812Clock);
  return out + data + gd3;
}
