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

// A stub whose 86 bytes after the length word 0 do not follow the tag pattern.
Bytes oddStub(const Bytes& text) {
  Bytes stub(2, '\0');
  stub += text;
  stub.resize(88, '\0');
  return stub;
}

Bytes rosterTag() {
  Bytes tag("\x01\x00ROSTER\0F\0", 11);
  tag += Bytes("\x07\x01", 2) + "\\sound\\ROSTER.IMF" + Bytes(1, '\0');
  tag.resize(88, '\0');
  return tag;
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
  std::vector<bool> real(27, false);
  for (int i = 0; i < songs && i < 27; ++i) real[static_cast<size_t>(i)] = true;
  return wolfensteinChunksWith(real);
}

std::vector<Bytes> wolfenstein1Chunks() {
  // The shareware file's 11 songs; the other 16 music chunks are stubs.
  std::vector<bool> real(27, false);
  for (const int i : {0, 1, 2, 3, 8, 9, 11, 12, 17, 18, 23}) real[static_cast<size_t>(i)] = true;
  return wolfensteinChunksWith(real);
}

AudiotFiles buildWolfenstein1Audio() { return buildPlainAudio(wolfenstein1Chunks()); }

std::vector<Bytes> wolfensteinChunksWith(const std::vector<bool>& real) {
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
  for (int i = 0; i < kSongs; ++i) {
    const std::string name = kMusic[i];
    if (real[static_cast<size_t>(i)]) {
      // ROSTER's tag breaks the pattern: "F" where the others have "IMF".
      chunks.push_back(name == "ROSTER" ? withSongLength(shortSongRecords(6 + i, 35 + i), rosterTag())
                                        : wolfSongChunk(shortSongRecords(6 + i, 35 + i), name));
    } else if (name == "FUNKYOU") {
      chunks.push_back(oddStub(name + Bytes("\0\0IMF\0", 6) + "\\sound\\FUNKYOU!.IMF" + Bytes(1, '\0')));
    } else if (name == "TWELFTH") {
      chunks.push_back(oddStub(name + Bytes(9, '\0') + "\\sound\\12TH.IMF" + Bytes(1, '\0')));
    } else {
      chunks.push_back(wolfSongTag(0, name));
    }
  }
  return chunks;
}

AudiotFiles buildWolfensteinAudio(int songs) { return buildPlainAudio(wolfensteinChunks(songs)); }

AudiotFiles buildDukeNukem2Audio() {
  constexpr int kSounds = 34;
  std::vector<Bytes> chunks;
  for (int i = 0; i < kSounds; ++i)
    chunks.push_back(pcSoundChunk(tones(5 + i % 6, i + 7), 1 + i % 30, i == kSounds - 1 ? Bytes("!ID!") : Bytes()));
  for (int i = 0; i < kSounds; ++i)
    chunks.push_back(adlibSoundChunk(instrumentOf(i + 3), 3, tones(4 + i % 5, i + 50), 1 + i % 30,
                                     i == kSounds - 1 ? Bytes("!ID!") : Bytes()));
  // The 34 digitised-sound slots are empty and share the offset past the
  // last AdLib sound; the closing offset stands 4 bytes lower, before that
  // sound's "!ID!", and one more "!ID!" ends the file past every chunk.
  for (int i = 0; i < kSounds; ++i) chunks.emplace_back();
  AudiotFiles f = buildPlainAudio(chunks);
  const uint32_t end = static_cast<uint32_t>(f.data.size());
  putU32(f.header, f.header.size() - 4, end - 4);
  f.data += "!ID!";
  return f;
}

AudiotFiles buildCatacombAbyssAudio() {
  constexpr int kSounds = 34;
  std::vector<Bytes> chunks;
  for (int i = 0; i < kSounds; ++i) chunks.push_back(pcSoundChunk(tones(6 + i % 8, i + 3), 5 + i % 40, {}));
  for (int i = 0; i < kSounds; ++i)
    chunks.push_back(adlibSoundChunk(instrumentOf(i + 5), 4, tones(5 + i % 6, i + 70), 5 + i % 40, {}));
  for (int i = 0; i < kSounds; ++i) chunks.emplace_back();
  chunks.push_back(withSongLength(shortSongRecords(30, 40)));
  AudiotFiles f = buildCompressedAudio(chunks);
  moveEmptyRunIntoNextChunk(f, 68, 101);
  return f;
}

void moveEmptyRunIntoNextChunk(AudiotFiles& f, int first, int last) {
  // The empty chunks share an offset inside the chunk after them, past its
  // own start: the last of them has a negative length.
  const uint32_t nextStart = readU32(f.header, 4 * (static_cast<int64_t>(last) + 1));
  const uint32_t nextEnd = readU32(f.header, 4 * (static_cast<int64_t>(last) + 2));
  for (int i = first; i <= last; ++i)
    putU32(f.header, 4 * static_cast<size_t>(i), nextStart + (nextEnd - nextStart) / 2);
}

AudiotFiles buildKeen4ShapedAudio() {
  AudiotFiles f = buildCompressedAudio(keen4ShapedChunks());
  moveEmptyRunIntoNextChunk(f, 104, 155);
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
  // 41 sounds, then 22 placeholder records (41 to 62): priority 1, flag byte
  // 1, "__UnNamed__", each at an offset of its own holding D0 07 FF FF; the
  // last one ends the file.
  constexpr int kRecords = 63, kSounds = 41;
  Bytes records, area;
  const uint32_t dataStart = 16 + 16 * kRecords;
  for (int i = 0; i < kRecords; ++i) {
    const bool placeholder = i >= kSounds;
    appendU16(records, dataStart + static_cast<uint32_t>(area.size()));
    appendU8(records, placeholder ? 1 : static_cast<uint32_t>(i % 70));
    appendU8(records, placeholder ? 1 : 8);
    Bytes name = placeholder ? Bytes("__UnNamed__") : "KEENSND" + std::to_string(i);
    name.resize(12, '\0');
    records += name;
    area += placeholder ? Bytes("\xD0\x07\xFF\xFF", 4) : sndWords(4 + i % 11, i);
  }
  Bytes file("SND\0", 4);
  appendU16(file, static_cast<uint32_t>(16 + records.size() + area.size()));
  appendU16(file, kRecords);
  appendU32(file, 60);
  appendU32(file, 0);
  return file + records + area;
}
Bytes buildCosmoShapedSnd() {
  std::vector<SndSound> sounds;
  for (int i = 0; i < 24; ++i) sounds.push_back({sndWords(6 + i % 7, i + 40), 1 + i % 9, "SFX" + std::to_string(i)});
  Bytes bank = buildSndFile(sounds);
  // The value at offset 8 is 50 in the Cosmo and Duke banks, not the count less 3.
  putU32(bank, 8, 50);
  return bank;
}
