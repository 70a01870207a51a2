#include "fixtures_audiot.h"

#include <algorithm>
#include <cmath>
#include <queue>
#include <tuple>

namespace {

constexpr int kRootNode = 254;

Bytes padded(const std::string& text, size_t size) {
  Bytes b = text.substr(0, size);
  b.resize(size, '\0');
  return b;
}

}  // namespace

HuffmanCoder buildHuffmanCoder(const std::array<uint64_t, 256>& counts) {
  // Items are byte values 0 to 255 and inner nodes 256 + n in the order they
  // are made; the lightest two merge first, ties to the item made earlier.
  using Item = std::tuple<uint64_t, int>;  // weight, child value
  std::priority_queue<Item, std::vector<Item>, std::greater<Item>> queue;
  for (int v = 0; v < 256; ++v) queue.emplace(counts[static_cast<size_t>(v)], v);
  std::array<int, 255> left{}, right{};
  for (int node = 0; node < 255; ++node) {
    const Item a = queue.top();
    queue.pop();
    const Item b = queue.top();
    queue.pop();
    int l = std::get<1>(a), r = std::get<1>(b);
    // The root's bit-1 child is the node made just before it, so the
    // dictionary ends with the word 509 like the games' own.
    if (node == kRootNode && l == 256 + kRootNode - 1) std::swap(l, r);
    left[static_cast<size_t>(node)] = l;
    right[static_cast<size_t>(node)] = r;
    queue.emplace(std::get<0>(a) + std::get<0>(b), 256 + node);
  }
  HuffmanCoder c;
  for (int n = 0; n < 255; ++n) {
    appendU16(c.dictionary, static_cast<uint32_t>(left[static_cast<size_t>(n)]));
    appendU16(c.dictionary, static_cast<uint32_t>(right[static_cast<size_t>(n)]));
  }
  c.dictionary.append(4, '\0');
  // Walk the tree once to give every leaf its path.
  std::vector<std::pair<int, std::vector<uint8_t>>> stack{{256 + kRootNode, {}}};
  while (!stack.empty()) {
    auto [value, path] = stack.back();
    stack.pop_back();
    if (value < 256) {
      c.code[static_cast<size_t>(value)] = path;
      continue;
    }
    const size_t n = static_cast<size_t>(value - 256);
    auto p0 = path, p1 = path;
    p0.push_back(0);
    p1.push_back(1);
    stack.emplace_back(left[n], p0);
    stack.emplace_back(right[n], p1);
  }
  return c;
}

HuffmanCoder buildHuffmanCoder(const Bytes& sample) {
  std::array<uint64_t, 256> counts{};
  for (unsigned char ch : sample) ++counts[ch];
  return buildHuffmanCoder(counts);
}

Bytes huffmanEncode(const HuffmanCoder& coder, const Bytes& data) {
  Bytes out;
  uint32_t acc = 0;
  int filled = 0;
  for (unsigned char ch : data) {
    for (uint8_t bit : coder.code[ch]) {
      acc |= static_cast<uint32_t>(bit) << filled;
      if (++filled == 8) {
        out.push_back(static_cast<char>(acc));
        acc = 0;
        filled = 0;
      }
    }
  }
  if (filled > 0) out.push_back(static_cast<char>(acc));
  return out;
}

Bytes pcSoundChunk(const Bytes& tones, int priority, const Bytes& name) {
  Bytes c;
  appendU32(c, static_cast<uint32_t>(tones.size()));
  appendU16(c, static_cast<uint32_t>(priority));
  c += tones;
  c.push_back('\0');
  return c + name;
}

Bytes adlibSoundChunk(const Bytes& instrument, int octave, const Bytes& notes, int priority, const Bytes& name) {
  Bytes c;
  appendU32(c, static_cast<uint32_t>(notes.size()));
  appendU16(c, static_cast<uint32_t>(priority));
  c += padded(instrument, 16);
  appendU8(c, static_cast<uint32_t>(octave));
  c += notes;
  c.push_back('\0');
  return c + name;
}

Bytes imfSongChunk(const Bytes& records, const std::string& name, const std::string& comment) {
  Bytes c;
  appendU16(c, static_cast<uint32_t>(records.size()));
  c += records;
  appendU16(c, 1);
  c += padded(name, 15);
  c.push_back('\0');
  c += padded(comment, 63);
  c.push_back('\0');
  return c + "ZOPHIR";
}

AudiotFiles buildCompressedAudio(const std::vector<Bytes>& chunks, const HuffmanCoder& coder) {
  AudiotFiles f;
  for (const Bytes& chunk : chunks) {
    appendU32(f.header, static_cast<uint32_t>(f.data.size()));
    if (chunk.empty()) continue;
    appendU32(f.data, static_cast<uint32_t>(chunk.size()));
    f.data += huffmanEncode(coder, chunk);
  }
  appendU32(f.header, static_cast<uint32_t>(f.data.size()));
  f.dictionary = coder.dictionary;
  return f;
}

AudiotFiles buildCompressedAudio(const std::vector<Bytes>& chunks) {
  Bytes all;
  for (const Bytes& c : chunks) all += c;
  return buildCompressedAudio(chunks, buildHuffmanCoder(all));
}

AudiotFiles buildPlainAudio(const std::vector<Bytes>& chunks) {
  AudiotFiles f;
  for (const Bytes& chunk : chunks) {
    appendU32(f.header, static_cast<uint32_t>(f.data.size()));
    f.data += chunk;
  }
  appendU32(f.header, static_cast<uint32_t>(f.data.size()));
  return f;
}

Bytes buildFixtureExecutable(const Bytes& header, const Bytes& dictionary, int gameIndex) {
  const std::string filler = "Ombrelix stand-in game code. ";
  auto fill = [&filler](Bytes& b, size_t upTo) {
    while (b.size() < upTo) b.push_back(filler[b.size() % filler.size()]);
  };
  Bytes exe = "MZ";
  fill(exe, 1200);
  exe += header;
  fill(exe, exe.size() + 300);
  if (!dictionary.empty()) {
    if (gameIndex == 7) {
      // The search finds this marker first; the dictionary lies 1026 bytes after it.
      exe += Bytes("\xFD\x01\x00\x00\x00\x00", 6);
      fill(exe, exe.size() + 1020);
    }
    exe += dictionary;
  }
  fill(exe, exe.size() + 500);
  return exe;
}

namespace {

// An instrument in the order of the AUDIOT record: characteristic,
// scale/level, attack/decay, sustain/release and waveform for modulator and
// carrier, then the connection byte and five unused bytes.
Bytes instrument(std::initializer_list<int> ten) {
  Bytes b;
  for (int v : ten) appendU8(b, static_cast<uint32_t>(v));
  return padded(b, 16);
}

Bytes glide(int length, double start, double end, int gapEvery) {
  Bytes b;
  for (int i = 0; i < length; ++i) {
    const double t = length > 1 ? static_cast<double>(i) / (length - 1) : 0.0;
    double v = start + (end - start) * t;
    if (gapEvery && i % gapEvery == gapEvery - 1) v = 0;
    appendU8(b, static_cast<uint32_t>(std::lround(v)));
  }
  return b;
}

Bytes named(const std::string& text) { return text + Bytes(1, '\0'); }

void imfWrite(Bytes& r, int reg, int value, int delay) {
  appendU8(r, static_cast<uint32_t>(reg));
  appendU8(r, static_cast<uint32_t>(value));
  appendU16(r, static_cast<uint32_t>(delay));
}

// A melody on channel 0 of a simple organ voice; notes are F-numbers in
// block 4, 0 a rest. Durations in ticks at 560 per second.
Bytes melody(const std::vector<std::pair<int, int>>& notes) {
  Bytes r;
  imfWrite(r, 0, 0, 0);
  const int voice[][2] = {{0x20, 0x01}, {0x23, 0x01}, {0x40, 0x10}, {0x43, 0x00}, {0x60, 0xF0},
                          {0x63, 0xF2}, {0x80, 0x77}, {0x83, 0x75}, {0xE0, 0x00}, {0xE3, 0x00}, {0xC0, 0x08}};
  for (const auto& w : voice) imfWrite(r, w[0], w[1], 0);
  for (const auto& [fnum, ticks] : notes) {
    if (fnum == 0) {
      imfWrite(r, 0xB0, 0x10, ticks);
      continue;
    }
    imfWrite(r, 0xA0, fnum & 0xFF, 0);
    imfWrite(r, 0xB0, 0x20 | (4 << 2) | (fnum >> 8), ticks - 20);
    imfWrite(r, 0xB0, (4 << 2) | (fnum >> 8), 20);
  }
  return r;
}

}  // namespace

std::vector<Bytes> keen4DemoChunks() {
  struct Pc {
    const char* name;
    int priority, length;
    double start, end;
    int gapEvery;
  };
  const Pc pcs[] = {
      {"JUMP", 10, 24, 120, 40, 0}, {"LAND", 20, 8, 200, 230, 0}, {"SHOOT", 30, 12, 30, 90, 0},
      {"GEMGET", 50, 20, 40, 20, 4}, {"DOOR", 35, 30, 220, 160, 3}, {"DIE", 80, 60, 60, 250, 0},
  };
  struct Ad {
    Bytes inst;
    int octave, length, start, end, gapEvery;
  };
  const Ad ads[] = {
      {instrument({0x21, 0x21, 0x1A, 0x00, 0xF0, 0xF4, 0x00, 0x0F, 0x00, 0x00}), 4, 24, 0xB0, 0x40, 0},  // jump
      {instrument({0x01, 0x01, 0x11, 0x00, 0xF2, 0xF3, 0x55, 0x7F, 0x00, 0x00}), 2, 8, 0x80, 0x60, 0},   // land
      {instrument({0x31, 0x32, 0x1C, 0x00, 0xF8, 0xF5, 0x11, 0x2E, 0x02, 0x00}), 5, 12, 0x40, 0xE0, 0},  // shoot
      {instrument({0x07, 0x12, 0x4F, 0x00, 0xF2, 0xF2, 0x60, 0x72, 0x00, 0x00}), 6, 20, 0x90, 0xC8, 4},  // bell
      {instrument({0x00, 0x01, 0x0A, 0x00, 0xC5, 0xD4, 0x32, 0x43, 0x01, 0x00}), 3, 30, 0xE0, 0x60, 3},  // door
      {instrument({0x22, 0x21, 0x1E, 0x06, 0xF0, 0x76, 0x08, 0x28, 0x00, 0x00}), 3, 60, 0xF0, 0x20, 0},  // die
  };
  std::vector<Bytes> chunks;
  for (const auto& p : pcs) chunks.push_back(pcSoundChunk(glide(p.length, p.start, p.end, p.gapEvery), p.priority, named(p.name)));
  for (size_t i = 0; i < std::size(ads); ++i) {
    const Ad& a = ads[i];
    chunks.push_back(adlibSoundChunk(a.inst, a.octave, glide(a.length, a.start, a.end, a.gapEvery), pcs[i].priority,
                                     named(pcs[i].name)));
  }
  // The digitised sounds of the games are empty chunks here.
  chunks.insert(chunks.end(), std::size(pcs), Bytes());
  const int c4 = 0x157, d = 0x181, e = 0x1B0, f = 0x1CA, g = 0x202, a = 0x241, b = 0x287, c5 = 0x2AE;
  chunks.push_back(imfSongChunk(melody({{c4, 140}, {e, 140}, {g, 140}, {c5, 280}, {g, 140}, {c5, 420}, {0, 140}}),
                                "FANFARE", "A short fanfare for the Ombrelix demo."));
  chunks.push_back(imfSongChunk(melody({{e, 140}, {d, 140}, {c4, 140}, {d, 140}, {e, 140}, {e, 140}, {e, 280},
                                        {f, 140}, {a, 140}, {b, 140}, {a, 280}, {0, 140}}),
                                "LITTLE TUNE", "A little tune, in block 4 on channel 0."));
  return chunks;
}

AudiotFiles buildKeen4Demo() { return buildCompressedAudio(keen4DemoChunks()); }

Bytes decodeBitByBit(const HuffmanTables& t, const Bytes& payload, int32_t expected) {
  Bytes out;
  int node = 254;
  for (unsigned char byte : payload) {
    for (int bit = 0; bit < 8; ++bit) {
      const int v = (byte >> bit) & 1 ? t.right[static_cast<size_t>(node)] : t.left[static_cast<size_t>(node)];
      if (v < 0 || v > 510) return out;
      if (v >= 256) {
        node = v - 256;
        continue;
      }
      out.push_back(static_cast<char>(v));
      if (static_cast<int64_t>(out.size()) >= expected) return out;
      node = 254;
    }
  }
  return out;
}
