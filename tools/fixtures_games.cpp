#include "fixtures_games.h"

#include "fixtures.h"

namespace {

void write(Bytes& r, int reg, int value, int delay) {
  appendU8(r, static_cast<uint32_t>(reg));
  appendU8(r, static_cast<uint32_t>(value));
  appendU16(r, static_cast<uint32_t>(delay));
}

Bytes tones(int length, int seed) {
  Bytes t;
  for (int i = 0; i < length; ++i) t.push_back(static_cast<char>(20 + (seed * 7 + i * 13) % 200));
  return t;
}

Bytes instrumentOf(int seed) {
  Bytes b;
  for (int i = 0; i < 16; ++i) b.push_back(static_cast<char>((seed * 11 + i * 5) % 256));
  return b;
}

Bytes sndWords(int length, int seed) {
  Bytes w;
  for (int i = 0; i < length; ++i) appendU16(w, static_cast<uint32_t>(1500 + (seed * 97 + i * 211) % 9000));
  appendU16(w, 0xFFFF);
  return w;
}

}  // namespace

Bytes shortSongRecords(int notes, int delay) {
  Bytes r;
  write(r, 0x00, 0x00, 0);
  write(r, 0x20, 0x01, 0);
  write(r, 0x40, 0x10, 0);
  write(r, 0x60, 0xF0, 0);
  write(r, 0x80, 0x77, 0);
  write(r, 0xE0, 0x00, 0);
  for (int i = 0; i < notes; ++i) {
    write(r, 0xA0, 0x98 + i % 40, 0);
    write(r, 0xB0, 0x31, delay);
    write(r, 0xB0, 0x11, delay / 2);
  }
  return r;
}

Bytes withSongLength(const Bytes& records, const Bytes& tail) {
  Bytes out;
  appendU16(out, static_cast<uint32_t>(records.size()));
  return out + records + tail;
}

Bytes wolfSongTag(uint16_t value, const std::string& name) {
  Bytes tag;
  appendU16(tag, value);
  tag += name + Bytes("\0IMF\0", 5) + Bytes("\x07\x01", 2) + "\\sound\\" + name + ".IMF" + Bytes(1, '\0');
  tag.resize(88, '\x5A');
  return tag;
}

Bytes wolfSongChunk(const Bytes& records, const std::string& name) {
  return withSongLength(records, wolfSongTag(1, name));
}

std::vector<Bytes> wolfensteinChunks(int songs) {
  constexpr int kSounds = 87, kSongs = 27;
  static const char* const kMusic[kSongs] = {
      "CORNER",   "DUNGEON",  "WARMARCH", "GETTHEM",  "HEADACHE", "HITLWLTZ", "INTROCW3", "NAZI_NOR", "NAZI_OMI",
      "POW",      "SALUTE",   "SEARCHN",  "SUSPENSE", "VICTORS",  "WONDERIN", "FUNKYOU",  "ENDLEVEL", "GOINGAFT",
      "PREGNANT", "ULTIMATE", "NAZI_RAP", "ZEROHOUR", "TWELFTH",  "ROSTER",   "URAHERO",  "VICMARCH", "PACMAN"};
  std::vector<Bytes> chunks;
  for (int i = 0; i < kSounds; ++i)
    chunks.push_back(pcSoundChunk(tones(4 + i % 9, i), 10 + i % 50, i == kSounds - 1 ? Bytes("!ID!") : Bytes()));
  for (int i = 0; i < kSounds; ++i)
    chunks.push_back(adlibSoundChunk(instrumentOf(i), 2 + i % 4, tones(3 + i % 7, i + 100), 20 + i % 40,
                                     i == kSounds - 1 ? Bytes("!ID!") : Bytes()));
  for (int i = 0; i < kSounds - 1; ++i) chunks.emplace_back();
  chunks.emplace_back("!ID!");
  for (int i = 0; i < kSongs; ++i)
    chunks.push_back(i < songs ? wolfSongChunk(shortSongRecords(6 + i, 35 + i), kMusic[i]) : wolfSongTag(0, kMusic[i]));
  return chunks;
}

AudiotFiles buildWolfensteinAudio(int songs) { return buildPlainAudio(wolfensteinChunks(songs)); }

AudiotFiles buildDukeNukem2Audio() {
  constexpr int kSounds = 34;
  std::vector<Bytes> chunks;
  for (int i = 0; i < kSounds; ++i) chunks.push_back(pcSoundChunk(tones(5 + i % 6, i + 7), 1 + i % 30, {}));
  for (int i = 0; i < kSounds; ++i)
    chunks.push_back(adlibSoundChunk(instrumentOf(i + 3), 3, tones(4 + i % 5, i + 50), 1 + i % 30, {}));
  AudiotFiles f = buildPlainAudio(chunks);
  f.data += "!ID!!ID!";
  return f;
}

std::vector<Bytes> keen4ShapedChunks() {
  constexpr int kSounds = 52, kSongs = 6;
  std::vector<Bytes> chunks;
  for (int i = 0; i < kSounds; ++i) chunks.push_back(pcSoundChunk(tones(6 + i % 8, i + 1), 5 + i % 40, {}));
  for (int i = 0; i < kSounds; ++i)
    chunks.push_back(adlibSoundChunk(instrumentOf(i + 9), 4, tones(5 + i % 6, i + 30), 5 + i % 40, {}));
  for (int i = 0; i < kSounds; ++i) chunks.emplace_back();
  for (int i = 0; i < kSongs; ++i) chunks.push_back(withSongLength(shortSongRecords(8 + i, 40)));
  return chunks;
}

Bytes buildKeen1ShapedSnd() {
  std::vector<SndSound> sounds;
  for (int i = 0; i < 63; ++i) {
    const bool unnamed = i % 5 == 3 || i >= 60;
    if (unnamed)
      sounds.push_back({{}, 1, "__UnNamed__"});
    else
      sounds.push_back({sndWords(4 + i % 11, i), i % 70, "KEENSND" + std::to_string(i)});
  }
  return buildSndFile(sounds);
}

Bytes buildCosmoShapedSnd() {
  std::vector<SndSound> sounds;
  for (int i = 0; i < 24; ++i) sounds.push_back({sndWords(6 + i % 7, i + 40), 1 + i % 9, "SFX" + std::to_string(i)});
  return buildSndFile(sounds);
}
