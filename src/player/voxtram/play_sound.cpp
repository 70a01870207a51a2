#include "player/voxtram/play_sound.h"

bool parsePlaySound(const Bytes& file, PlaySound& sound) {
  if (file.size() < 7) return false;
  const uint64_t n = readU32(file, 0);
  sound = PlaySound{};
  if (file.size() == n + 7) {
    sound.tones = file.substr(6, static_cast<size_t>(n));
    return true;
  }
  if (file.size() == n + 24) {
    sound.adLib = true;
    sound.instrument = file.substr(6, 16);
    sound.octave = byteAt(file, 22);
    sound.notes = file.substr(23, static_cast<size_t>(n));
    return true;
  }
  return false;
}
