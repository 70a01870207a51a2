#include "fixtures_audiot.h"

#include <algorithm>
#include <cmath>
#include <queue>
#include <random>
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

Bytes loadImageWith(size_t size, const std::vector<std::pair<size_t, Bytes>>& placed) {
  const std::string filler = "Ombrelix stand-in game code. ";
  Bytes image;
  for (size_t i = 0; i < size; ++i) image.push_back(filler[i % filler.size()]);
  for (const auto& [at, bytes] : placed) {
    if (image.size() < at + bytes.size()) image.resize(at + bytes.size(), 'x');
    image.replace(at, bytes.size(), bytes);
  }
  return image;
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

namespace {

// The modulator operator of AdLib channels 0 to 8; the carrier is 3 higher.
constexpr int kModulator[9] = {0, 1, 2, 8, 9, 10, 16, 17, 18};
// F-numbers of the twelve semitones from C within one block.
constexpr int kSemitoneFnum[12] = {0x157, 0x16B, 0x181, 0x198, 0x1B0, 0x1CA, 0x1E5, 0x202, 0x220, 0x241, 0x263, 0x287};
constexpr int kMajorScale[7] = {0, 2, 4, 5, 7, 9, 11};

int pick(std::mt19937& rng, int low, int high) {
  return low + static_cast<int>(rng() % static_cast<uint32_t>(high - low + 1));
}
bool chance(std::mt19937& rng, int percent) { return static_cast<int>(rng() % 100) < percent; }
// Two fields of a register value, drawn in this order (the order of the
// draws within one expression would be the compiler's choice).
int fields(std::mt19937& rng, int highLow, int highHigh, int shift, int lowLow, int lowHigh) {
  const int high = pick(rng, highLow, highHigh);
  return high << shift | pick(rng, lowLow, lowHigh);
}

struct RegisterWrite {
  int tick;
  int order;  // key-off before other writes of the same tick
  int reg;
  int value;
};

void voiceWrites(std::mt19937& rng, int channel, int tick, std::vector<RegisterWrite>& w) {
  const int op = kModulator[channel];
  const int multiple[] = {0x01, 0x21, 0x31, 0x02, 0x11, 0x22};
  w.push_back({tick, 1, 0x20 + op, multiple[rng() % 6]});
  w.push_back({tick, 1, 0x20 + op + 3, multiple[rng() % 6]});
  w.push_back({tick, 1, 0x40 + op, fields(rng, 0, 1, 6, 0x08, 0x2F)});
  w.push_back({tick, 1, 0x40 + op + 3, pick(rng, 0x00, 0x0C)});
  w.push_back({tick, 1, 0x60 + op, 0xF0 | pick(rng, 0x01, 0x0F)});
  w.push_back({tick, 1, 0x60 + op + 3, fields(rng, 0x0C, 0x0F, 4, 0x01, 0x08)});
  w.push_back({tick, 1, 0x80 + op, fields(rng, 0x00, 0x0F, 4, 0x02, 0x0F)});
  w.push_back({tick, 1, 0x80 + op + 3, fields(rng, 0x00, 0x0F, 4, 0x02, 0x0F)});
  w.push_back({tick, 1, 0xE0 + op, chance(rng, 70) ? 0 : pick(rng, 1, 3)});
  w.push_back({tick, 1, 0xE0 + op + 3, chance(rng, 70) ? 0 : pick(rng, 1, 3)});
  w.push_back({tick, 1, 0xC0 + channel, fields(rng, 0, 7, 1, 0, 1)});
}

void noteWrites(std::mt19937& rng, int channel, int start, int end, int semitone, int block, int velocityPercent,
                std::vector<RegisterWrite>& w) {
  semitone = ((semitone % 12) + 12) % 12;
  const int fnum = kSemitoneFnum[semitone];
  if (chance(rng, velocityPercent)) w.push_back({start, 1, 0x40 + kModulator[channel] + 3, pick(rng, 0x00, 0x10)});
  w.push_back({start, 1, 0xA0 + channel, fnum & 0xFF});
  w.push_back({start, 2, 0xB0 + channel, 0x20 | block << 2 | fnum >> 8});
  w.push_back({end, 0, 0xB0 + channel, block << 2 | fnum >> 8});
}

Bytes generatedInstrument(std::mt19937& rng) {
  Bytes b;
  for (int k = 0; k < 10; ++k) appendU8(b, static_cast<uint32_t>(k < 2 ? pick(rng, 0, 0x3F) : pick(rng, 0, 0xFF)));
  return padded(b, 16);
}

// Tone or note values in the shapes the games' effects have.
Bytes effectValues(std::mt19937& rng, int length, int low, int high) {
  Bytes b;
  const int shape = pick(rng, 0, 3);
  const int a = pick(rng, low, high), z = pick(rng, low, high);
  const int hold = pick(rng, 1, 3), gapEvery = chance(rng, 30) ? pick(rng, 2, 6) : 0;
  int steps[4];
  for (int& s : steps) s = pick(rng, low, high);
  for (int i = 0; i < length; ++i) {
    int v = a;
    if (shape == 0) v = a + (z - a) * i / std::max(1, length - 1);
    if (shape == 1) v = a + static_cast<int>(std::lround(12 * std::sin(i * 0.7)));
    if (shape == 2) v = steps[(i / hold) % 4];
    if (shape == 3) v = pick(rng, std::min(a, z), std::max(a, z));
    if (gapEvery && i % gapEvery == gapEvery - 1) v = 0;
    appendU8(b, static_cast<uint32_t>(std::clamp(v, 0, 255)));
  }
  return b;
}

}  // namespace

Bytes gameShapedSongRecords(uint32_t seed) {
  std::mt19937 rng(seed);
  const int stepTicks[] = {35, 40, 45, 48, 56, 60, 70, 80};
  const int step = stepTicks[rng() % 8];
  const int channels = pick(rng, 5, 9);
  const int key = pick(rng, 0, 11);
  std::vector<RegisterWrite> w;
  w.push_back({0, 0, 0x01, 0x20});
  w.push_back({0, 0, 0xBD, 0x00});
  for (int ch = 0; ch < channels; ++ch) voiceWrites(rng, ch, 0, w);

  // Each section: a chord root per bar and one bar pattern per voice, played
  // over its bars; the song plays sections in an order with repeats.
  struct Note {
    int step, length, degree;
  };
  const int sectionCount = pick(rng, 3, 5);
  std::vector<std::vector<std::vector<Note>>> patterns(static_cast<size_t>(sectionCount));
  std::vector<std::vector<int>> roots(static_cast<size_t>(sectionCount));
  for (int s = 0; s < sectionCount; ++s) {
    for (int bar = 0; bar < 4; ++bar) roots[static_cast<size_t>(s)].push_back(pick(rng, 0, 6));
    for (int ch = 0; ch < channels; ++ch) {
      std::vector<Note> p;
      const int role = ch == 0 ? 0 : ch == 1 ? 1 : ch >= channels - 2 ? 4 : ch == 2 ? 3 : 2;
      if (role == 0) {  // lead: a walk on the scale
        int degree = pick(rng, 0, 6);
        for (int at = 0; at < 16;) {
          const int len = pick(rng, 1, 4);
          if (!chance(rng, 20)) p.push_back({at, std::min(len, 16 - at), degree});
          degree += pick(rng, -2, 2);
          at += len;
        }
      } else if (role == 1) {  // bass on the beats
        const int every = chance(rng, 50) ? 4 : 2;
        for (int at = 0; at < 16; at += every) p.push_back({at, every, chance(rng, 75) ? 0 : 4});
      } else if (role == 2) {  // chord tones held over half bars
        const int tone = (ch % 3) * 2;
        p.push_back({0, 8, tone});
        p.push_back({8, 8, tone});
      } else if (role == 3) {  // arpeggio
        for (int at = 0; at < 16; ++at) p.push_back({at, 1, (at % 3) * 2});
      } else {  // drums: a short fixed note on the beats
        const int first = ch == channels - 1 ? 4 : 0;
        for (int at = first; at < 16; at += 8) p.push_back({at, 1, 0});
        if (chance(rng, 40)) p.push_back({first + 6, 1, 0});
      }
      patterns[static_cast<size_t>(s)].push_back(p);
    }
  }
  std::vector<int> order;
  while (order.size() < 12) {
    const int s = pick(rng, 0, sectionCount - 1);
    for (int r = pick(rng, 1, 2); r > 0; --r) order.push_back(s);
  }

  int bar = 0;
  for (int s : order) {
    if (chance(rng, 25)) voiceWrites(rng, pick(rng, 0, channels - 1), bar * 16 * step, w);
    for (int b = 0; b < 4; ++b, ++bar) {
      const int root = roots[static_cast<size_t>(s)][static_cast<size_t>(b)];
      for (int ch = 0; ch < channels; ++ch) {
        const int block = ch == 0 ? 5 : ch == 1 ? 2 : ch >= channels - 2 ? 1 + (ch - channels + 2) * 4 : 4;
        for (const Note& n : patterns[static_cast<size_t>(s)][static_cast<size_t>(ch)]) {
          const int start = (bar * 16 + n.step) * step;
          const int end = start + n.length * step - (n.length > 1 ? step / 4 : 0);
          const int degree = ch >= channels - 2 ? 0 : root + n.degree;
          const int semitone = key + kMajorScale[((degree % 7) + 7) % 7];
          noteWrites(rng, ch, start, end, semitone, block, ch == 0 ? 30 : 5, w);
        }
      }
    }
  }
  std::stable_sort(w.begin(), w.end(), [](const RegisterWrite& a, const RegisterWrite& b) {
    return std::tie(a.tick, a.order) < std::tie(b.tick, b.order);
  });
  Bytes records;
  imfWrite(records, 0, 0, 0);
  for (size_t i = 0; i < w.size(); ++i) {
    const int delay = i + 1 < w.size() ? w[i + 1].tick - w[i].tick : step * 4;
    imfWrite(records, w[i].reg, w[i].value, delay);
  }
  return records;
}

std::vector<Bytes> gameShapedChunks(uint32_t seed) {
  std::mt19937 rng(seed);
  constexpr int kSounds = 60, kSongs = 16;
  std::vector<Bytes> chunks;
  for (int i = 0; i < kSounds; ++i) {
    const Bytes tones = effectValues(rng, pick(rng, 8, 150), 10, 250);
    chunks.push_back(pcSoundChunk(tones, pick(rng, 1, 20) * 5, named("PCSOUND" + std::to_string(i))));
  }
  for (int i = 0; i < kSounds; ++i) {
    const Bytes instrument = generatedInstrument(rng);
    const int octave = pick(rng, 2, 6);
    const Bytes notes = effectValues(rng, pick(rng, 8, 100), 0x40, 0xFF);
    const int priority = pick(rng, 1, 20) * 5;
    chunks.push_back(adlibSoundChunk(instrument, octave, notes, priority, named("ADSOUND" + std::to_string(i))));
  }
  chunks.insert(chunks.end(), kSounds, Bytes());
  for (int i = 0; i < kSongs; ++i)
    chunks.push_back(imfSongChunk(gameShapedSongRecords(static_cast<uint32_t>(rng())), "SONG" + std::to_string(i),
                                  "A generated song shaped like the games' own."));
  return chunks;
}
