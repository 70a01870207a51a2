#include "fixtures.h"

#include <cmath>

Bytes buildSndFile(const std::vector<SndSound>& sounds) {
  const size_t count = sounds.size();
  // Records without a sound share one empty sound at the start of the data.
  bool shared = false;
  for (const auto& s : sounds) shared = shared || s.words.empty();
  Bytes records, data = shared ? Bytes("\0\0\xFF\xFF", 4) : Bytes();
  const uint32_t dataStart = static_cast<uint32_t>(16 + 16 * count);
  for (const auto& s : sounds) {
    if (s.words.empty()) {
      appendU16(records, dataStart);
      appendU8(records, s.priority);
      appendU8(records, 1);
    } else {
      appendU16(records, dataStart + static_cast<uint32_t>(data.size()));
      appendU8(records, s.priority);
      appendU8(records, 8);
      data += s.words;
    }
    Bytes name = s.name.substr(0, 12);
    name.resize(12, '\0');
    records += name;
  }
  Bytes file("SND\0", 4);
  appendU16(file, static_cast<uint32_t>(16 + records.size() + data.size()));
  appendU16(file, static_cast<uint32_t>(count));
  appendU32(file, static_cast<uint32_t>(count - 3));
  appendU32(file, 0);
  return file + records + data;
}

std::vector<SndSound> demoSndSounds() {
  struct Shape {
    const char* name;
    int priority;
    int length;
    double start, end;  // tone bytes, 1 high to 255 low pitch... glided linearly
    int gapEvery;
  };
  const Shape shapes[] = {
      {"JUMP", 10, 24, 120, 40, 0},    {"LAND", 20, 8, 200, 230, 0},   {"POGO", 12, 18, 90, 30, 0},
      {"SHOOT", 30, 12, 30, 90, 0},    {"HIT", 40, 10, 180, 250, 2},   {"DIE", 80, 60, 60, 250, 0},
      {"KEYCARD", 50, 20, 40, 20, 4},  {"DOOR", 35, 30, 220, 160, 3},  {"POINTS", 25, 16, 25, 25, 2},
      {"1UP", 70, 40, 50, 15, 5},      {"TELEPORT", 60, 50, 20, 200, 0}, {"BUMP", 5, 6, 240, 240, 0},
  };
  std::vector<SndSound> out;
  for (const auto& s : shapes) {
    SndSound snd;
    snd.name = s.name;
    snd.priority = s.priority;
    for (int i = 0; i < s.length; ++i) {
      const double t = s.length > 1 ? static_cast<double>(i) / (s.length - 1) : 0.0;
      double v = s.start + (s.end - s.start) * t;
      if (s.gapEvery && i % s.gapEvery == s.gapEvery - 1) v = 0;
      appendU16(snd.words, static_cast<uint32_t>(std::lround(v * 74.63)));
    }
    appendU16(snd.words, 0xFFFF);
    out.push_back(snd);
  }
  return out;
}
