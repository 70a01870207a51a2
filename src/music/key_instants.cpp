#include "music/key_instants.h"

#include "music/imf_song.h"

void walkKeyInstants(const Bytes& records, OplRegisters& regs, const std::function<void(const KeyInstant&)>& visit) {
  const size_t n = recordCount(records);
  size_t i = 0;
  while (i < n) {
    KeyInstant at;
    while (i < n && at.delay == 0) {
      const ImfRecord r = readImfRecord(records, i * kImfRecordBytes);
      ++i;
      const uint8_t before = regs[r.registerNumber];
      regs[r.registerNumber] = r.value;
      at.delay = static_cast<uint16_t>(r.delay);
      if (r.registerNumber >= 0xB0 && r.registerNumber < 0xB0 + kOplVoices) {
        const int v = r.registerNumber - 0xB0;
        if (!(before & kKeyOnBit) && (r.value & kKeyOnBit)) {
          at.keyedOn[v] = true;
          at.pitchAtKeyOn[v] = pitchOfRegisters(regs[0xA0 + v], r.value);
        }
        if ((before & kKeyOnBit) && !(r.value & kKeyOnBit)) at.keyedOff[v] = true;
      } else if (r.registerNumber == kRhythmRegister) {
        at.drumsOn |= static_cast<uint8_t>(~before & r.value & 0x1F);
        at.drumsOff |= static_cast<uint8_t>(before & ~r.value & 0x1F);
      }
    }
    visit(at);
  }
}
