// Readers of the tests for the capture files the program writes: a VGM
// reader of its own (the program has none), and the key-ons of song records.
#pragma once
#include <cmath>
#include <string>
#include <vector>

#include "audio/opl_writes.h"
#include "music/imf_song.h"
#include "platform/bytes.h"

struct VgmRead {
  bool ok = false;
  std::string problem;
  uint32_t version = 0, clock = 0, totalSamples = 0, loopOffset = 0, eofOffset = 0;
  OplWrites writes;              // at in samples (perSecond 44100)
  uint64_t endSample = 0;        // the sample the 66 command comes at
  std::vector<std::string> gd3;  // the eleven texts (bytes below 256 only)
};

// Reads the header fields, every command from the data offset on up to 66,
// and the GD3 tag, as the VGM 1.51 specification lays them out.
inline VgmRead readVgm(const Bytes& f) {
  VgmRead r;
  if (f.compare(0, 4, "Vgm ") != 0) return r.problem = "no Vgm signature", r;
  r.eofOffset = readU32(f, 4);
  r.version = readU32(f, 8);
  r.totalSamples = readU32(f, 0x18);
  r.loopOffset = readU32(f, 0x1C);
  r.clock = readU32(f, 0x50);
  r.writes.perSecond = 44100;
  size_t at = 0x34 + readU32(f, 0x34);
  uint64_t now = 0;
  for (;;) {
    if (at >= f.size()) return r.problem = "data runs past the end", r;
    const uint8_t c = byteAt(f, at);
    if (c == 0x66) break;
    if (c == 0x5A) {
      r.writes.writes.push_back({now, byteAt(f, at + 1), byteAt(f, at + 2)});
      at += 3;
    } else if (c == 0x61) {
      now += readU16(f, at + 1);
      at += 3;
    } else if (c == 0x62) {
      now += 735;
      ++at;
    } else if (c == 0x63) {
      now += 882;
      ++at;
    } else if (c >= 0x70 && c <= 0x7F) {
      now += (c & 15) + 1;
      ++at;
    } else {
      return r.problem = "unknown command " + std::to_string(c), r;
    }
  }
  r.endSample = now;
  r.writes.length = now;
  const size_t gd3 = 0x14 + readU32(f, 0x14);
  if (f.compare(gd3, 4, "Gd3 ") != 0) return r.problem = "no Gd3 tag", r;
  const size_t textEnd = gd3 + 12 + readU32(f, gd3 + 8);
  if (textEnd != f.size()) return r.problem = "the tag's length does not end the file", r;
  std::string text;
  for (size_t p = gd3 + 12; p + 1 < textEnd; p += 2) {
    const uint16_t u = readU16(f, p);
    if (u == 0) {
      r.gd3.push_back(text);
      text.clear();
    } else {
      text.push_back(static_cast<char>(u));
    }
  }
  r.ok = true;
  return r;
}

// A key-on of song records: when, on which voice, at which pitch.
struct KeyOn {
  uint64_t tick;
  int voice;
  double hz;
};

// The frequency of a voice on the OPL2: F-number x 49716 / 2^(20 - block)
// times the multiplier of its carrier (register 23 + the voice's operator).
inline std::vector<KeyOn> keyOnsOf(const Bytes& records) {
  static const double kMultiple[16] = {0.5, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 10, 12, 12, 15, 15};
  std::vector<KeyOn> out;
  uint8_t regs[256] = {};
  uint64_t tick = 0;
  for (size_t i = 0; i < recordCount(records); ++i) {
    const ImfRecord r = readImfRecord(records, i * kImfRecordBytes);
    const uint8_t before = regs[r.registerNumber];
    regs[r.registerNumber] = r.value;
    if (r.registerNumber >= 0xB0 && r.registerNumber <= 0xB8 && (r.value & 0x20) && !(before & 0x20)) {
      const int v = r.registerNumber - 0xB0;
      const int fnum = regs[0xA0 + v] | ((r.value & 3) << 8);
      const int block = (r.value >> 2) & 7;
      const int carrier = v % 3 + 8 * (v / 3) + 3;
      out.push_back({tick, v, fnum * 49716.0 / std::pow(2.0, 20 - block) * kMultiple[regs[0x20 + carrier] & 15]});
    }
    tick += static_cast<uint16_t>(r.delay);
  }
  return out;
}
