// What IMF records play, voice by voice: the key-ons and key-offs of
// registers B0-B8 with their ticks and pitches, read back for the tests.
#pragma once
#include <array>
#include <cstdint>
#include <vector>

#include "music/imf_song.h"
#include "music/opl_pitch.h"

struct ImfKeyEvent {
  int64_t tick = 0;
  int voice = 0;
  bool on = false;
  OplPitch pitch;
  double note() const { return noteOfOplPitch(pitch); }
};

struct ImfPlayback {
  std::vector<ImfKeyEvent> keys;  // in the order written
  std::array<int, 256> registers{};  // the last value of every register
  int64_t totalTicks = 0;
  // The key-ons only.
  std::vector<ImfKeyEvent> keyOns() const {
    std::vector<ImfKeyEvent> on;
    for (const ImfKeyEvent& k : keys)
      if (k.on) on.push_back(k);
    return on;
  }
};

// Delays read unsigned, as the games read them.
inline ImfPlayback playImf(const Bytes& records) {
  ImfPlayback p;
  for (size_t i = 0; i < recordCount(records); ++i) {
    const ImfRecord r = readImfRecord(records, i * kImfRecordBytes);
    const int before = p.registers[r.registerNumber];
    p.registers[r.registerNumber] = r.value;
    if (r.registerNumber >= 0xB0 && r.registerNumber <= 0xB8) {
      const int v = r.registerNumber - 0xB0;
      const bool was = before & kKeyOnBit, is = r.value & kKeyOnBit;
      if (was != is)
        p.keys.push_back({p.totalTicks, v, is, pitchOfRegisters(static_cast<uint8_t>(p.registers[0xA0 + v]), r.value)});
    }
    p.totalTicks += static_cast<uint16_t>(r.delay);
  }
  return p;
}
