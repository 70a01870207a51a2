#include "music/lone_song.h"

#include "music/imf_song.h"

namespace {

// The registers of an OPL2: test and timers, the operator blocks (20-35,
// 40-55, 60-75, 80-95, E0-F5), the channel blocks (A0-A8, B0-B8, C0-C8) and
// the rhythm register BD.
bool isOpl2Register(uint8_t r) {
  const auto in = [r](int low, int high) { return r >= low && r <= high; };
  return in(0x01, 0x08) || in(0x20, 0x35) || in(0x40, 0x55) || in(0x60, 0x75) || in(0x80, 0x95) || in(0xA0, 0xA8) ||
         in(0xB0, 0xB8) || r == 0xBD || in(0xC0, 0xC8) || in(0xE0, 0xF5);
}

bool areSongRecords(const Bytes& records) {
  if (records.size() % kImfRecordBytes != 0 || recordCount(records) < kMinLoneSongRecords) return false;
  bool keyOn = false;
  for (size_t i = 0; i < recordCount(records); ++i) {
    const ImfRecord r = readImfRecord(records, i * kImfRecordBytes);
    if (r.registerNumber == 0) {
      if (r.value != 0) return false;
      continue;
    }
    if (!isOpl2Register(r.registerNumber)) return false;
    if (r.registerNumber >= 0xB0 && r.registerNumber <= 0xB8 && (r.value & 0x20)) keyOn = true;
  }
  return keyOn;
}

}  // namespace

bool looksLikeImfSong(const Bytes& data) {
  if (data.size() >= 4 && readU32(data, 0) == 0 && areSongRecords(data)) return true;
  const size_t length = readU16(data, 0);
  const size_t rest = data.size() < 2 ? 0 : data.size() - 2;
  if (rest != length && rest != length + kSongTagBytes) return false;
  return areSongRecords(sliceBytes(data, 2, static_cast<int64_t>(length)));
}
