#include "fixtures_lzexe.h"

#include <algorithm>
#include <array>
#include <random>
#include <string>

namespace {

uint32_t linearOf(const MzRelocation& r) { return uint32_t{r.segment} * 16 + r.offset; }

std::vector<uint32_t> sortedLinear(const std::vector<MzRelocation>& relocations) {
  std::vector<uint32_t> linear;
  for (const auto& r : relocations) linear.push_back(linearOf(r));
  std::sort(linear.begin(), linear.end());
  return linear;
}

// The packer's match search: a ring of 8192 bytes whose first 252 are mirrored
// after its end, the lookahead 253 bytes ahead of the current position, and
// for each value of (byte, low nibble of the next byte) a list of the
// positions that start with it, newest first. The longest match wins, the
// newest among equals; a position leaves its list when the lookahead reaches
// it again. Stale ring bytes past the end of the input take part in the
// comparisons, as they do in the real packer, so its choices are reproduced.
class MatchSearch {
 public:
  static constexpr int kRing = 0x2000;
  static constexpr int kLongest = 253;
  static constexpr int kMirror = kLongest - 1;
  static constexpr int kLists = 0x1000;
  static constexpr uint16_t kNil = 0xFFFF;

  MatchSearch() {
    ring_.fill(0);
    next_.fill(kNil);
    prev_.fill(kNil);
  }

  uint8_t at(int p) const { return ring_[p]; }
  void put(int p, uint8_t v) {
    ring_[p] = v;
    if (p < kMirror) ring_[kRing + p] = v;
  }

  void insert(int p) {
    const int list = listOf(p);
    next_[p] = next_[list];
    if (next_[list] != kNil) prev_[next_[list]] = static_cast<uint16_t>(p);
    next_[list] = static_cast<uint16_t>(p);
    prev_[p] = static_cast<uint16_t>(list);
  }

  // Drops p and, with it, the older positions behind it in its list.
  void remove(int p) {
    if (prev_[p] == kNil) return;
    next_[prev_[p]] = kNil;
    prev_[p] = kNil;
  }

  // The longest match for p among the listed positions (length 1 counts the
  // shared first byte alone, 0 means none), then p joins its list.
  void search(int p, int& length, int& distance) {
    const int list = listOf(p);
    int best = -1;
    int bestLength = 0;
    for (uint16_t node = next_[list]; node != kNil; node = next_[node]) {
      // Only a longer match replaces the best, and it must agree at the best's length.
      if (bestLength > 0 && ring_[node + bestLength] != ring_[p + bestLength]) continue;
      int same = 0;
      while (same < kLongest - 1 && ring_[node + 1 + same] == ring_[p + 1 + same]) ++same;
      if (same + 1 > bestLength) {
        best = node;
        bestLength = same + 1;
      }
      if (same == kLongest - 1) break;
    }
    length = bestLength;
    distance = best < 0 ? 0 : (p - best) & (kRing - 1);
    insert(p);
  }

 private:
  int listOf(int p) const { return kRing + (ring_[p] | ((ring_[p + 1] & 0x0F) << 8)); }

  std::array<uint8_t, kRing + kLongest + 1> ring_;
  std::array<uint16_t, kRing + kLists> next_;
  std::array<uint16_t, kRing + kLists> prev_;
};

// Flag bits gather in a word whose data bytes wait behind it; both go out
// when the word's sixteenth bit is set, so a byte written after that bit
// follows the next word.
class CodeWriter {
 public:
  void bit(bool on) {
    if (on) word_ |= mask_;
    mask_ = static_cast<uint16_t>(mask_ << 1);
    if (mask_ == 0) flush();
  }
  void byte(uint32_t v) { pending_.push_back(static_cast<char>(v & 0xFF)); }
  void flush() {
    putU16(out_, out_.size(), word_);
    out_ += pending_;
    written_ = static_cast<uint16_t>(written_ + 2 + pending_.size());
    pending_.clear();
    word_ = 0;
    mask_ = 1;
  }
  // Bytes written since the last call, as the packer's 16-bit tally of them.
  uint16_t takeWritten() {
    const uint16_t w = written_;
    written_ = 0;
    return w;
  }
  const Bytes& out() const { return out_; }

 private:
  Bytes out_;
  Bytes pending_;
  uint16_t word_ = 0;
  uint16_t mask_ = 1;
  uint16_t written_ = 0;
};

Bytes runsImage(size_t n, std::mt19937& rng) {
  const char values[] = {'\0', '\xFF', '\x90', 'K'};
  Bytes b;
  while (b.size() < n) b += Bytes(1 + rng() % 2000, rng() % 5 == 4 ? static_cast<char>(rng()) : values[rng() % 4]);
  b.resize(n);
  return b;
}

// The mix a game executable compresses from.
Bytes programImage(size_t n, std::mt19937& rng) {
  std::vector<Bytes> snippets(300);
  for (auto& s : snippets)
    for (int k = 2 + static_cast<int>(rng() % 12); k > 0; --k) s.push_back(static_cast<char>(rng()));
  Bytes b;
  while (b.size() < n) {
    const uint32_t kind = rng() % 10;
    if (kind < 6) {
      b += snippets[rng() % snippets.size()];
      if (rng() % 3 == 0) b.push_back(static_cast<char>(rng()));
    } else if (kind < 8) {
      for (int k = 0; k < 8; ++k) appendU16(b, 0x1000 + rng() % 64);
    } else if (kind < 9) {
      b += "Press a key " + std::to_string(rng() % 1000);
    } else {
      b += Bytes(rng() % 200, '\0');
    }
  }
  b.resize(n);
  return b;
}

}  // namespace

Bytes syntheticLoadImage(LoadImageKind kind, size_t size, uint32_t seed) {
  std::mt19937 rng(seed);
  switch (kind) {
    case LoadImageKind::Runs: return runsImage(size, rng);
    case LoadImageKind::Program: return programImage(size, rng);
    case LoadImageKind::Zeros: return Bytes(size, '\0');
    case LoadImageKind::Random: break;
  }
  Bytes b(size, '\0');
  for (auto& c : b) c = static_cast<char>(rng());
  return b;
}

Bytes buildMzExecutable(const MzProgram& program, uint32_t headerAlign) {
  const size_t used = 0x1C + 4 * program.relocations.size();
  const size_t headerSize = (used + headerAlign - 1) / headerAlign * headerAlign;
  Bytes exe(headerSize, '\0');
  const size_t total = headerSize + program.image.size();
  exe[0] = 'M';
  exe[1] = 'Z';
  putU16(exe, 0x02, total % 512);
  putU16(exe, 0x04, (total + 511) / 512);
  putU16(exe, 0x06, static_cast<uint32_t>(program.relocations.size()));
  putU16(exe, 0x08, static_cast<uint32_t>(headerSize / 16));
  putU16(exe, 0x0A, program.minAlloc);
  putU16(exe, 0x0C, program.maxAlloc);
  putU16(exe, 0x0E, program.ss);
  putU16(exe, 0x10, program.sp);
  putU16(exe, 0x14, program.ip);
  putU16(exe, 0x16, program.cs);
  putU16(exe, 0x18, 0x1C);
  for (size_t i = 0; i < program.relocations.size(); ++i) {
    putU16(exe, 0x1C + 4 * i, program.relocations[i].offset);
    putU16(exe, 0x1C + 4 * i + 2, program.relocations[i].segment);
  }
  return exe + program.image;
}

LzexeStream compressLzexe(const Bytes& image) {
  MatchSearch ring;
  CodeWriter code;
  LzexeStream result;
  size_t nextIn = 0;
  auto readInto = [&](int p) {
    if (nextIn >= image.size()) return false;
    ring.put(p, static_cast<uint8_t>(image[nextIn++]));
    return true;
  };

  // The lookahead starts filled just below the ring's end.
  int current = MatchSearch::kRing - MatchSearch::kLongest;
  int incoming = 0;
  int ahead = 0;
  while (ahead < MatchSearch::kLongest && readInto(current + ahead)) ++ahead;
  int length = 0;
  int distance = 0;
  ring.search(current, length, distance);

  // The worst lead of the image read over the bytes written, in paragraphs,
  // kept as the packer keeps it: a 16-bit signed tally topped up by 16 at a
  // time.
  int16_t lead = 0;
  uint16_t leadParagraphs = 0;
  uint16_t sinceMark = 0;
  for (;;) {
    length = std::min(length, ahead);
    if (length < 2 || (length == 2 && distance >= 256)) {
      length = 1;
      code.bit(true);
      code.byte(ring.at(current));
      ++result.counts.literals;
    } else {
      code.bit(false);
      const uint32_t negative = (0x10000 - static_cast<uint32_t>(distance)) & 0xFFFF;
      if (length <= 5 && distance < 256) {
        code.bit(false);
        code.bit(((length - 2) & 2) != 0);
        code.bit(((length - 2) & 1) != 0);
        code.byte(negative);
        ++result.counts.shortCopies;
      } else {
        code.bit(true);
        code.byte(negative);
        const uint32_t high = ((negative >> 8) << 3) & 0xFF;
        if (length <= 9) {
          code.byte(high | static_cast<uint32_t>(length - 2));
          ++result.counts.longCopies;
        } else {
          code.byte(high);
          code.byte(static_cast<uint32_t>(length - 1));
          ++result.counts.extendedCopies;
        }
      }
    }
    lead = static_cast<int16_t>(lead + code.takeWritten());
    const bool behind = int{lead} - length < 0;
    lead = static_cast<int16_t>(lead - length);
    if (behind) {
      do {
        ++leadParagraphs;
        lead = static_cast<int16_t>(lead + 16);
      } while (lead < 0);
    }
    sinceMark = static_cast<uint16_t>(sinceMark + length);
    if (sinceMark >= 0xA000) {
      code.bit(false);
      code.bit(true);
      code.byte(0x00);
      code.byte(0xF0);
      code.byte(0x01);
      ++result.counts.segmentMarks;
      sinceMark = 0;
    }

    for (int step = 0; step < length; ++step) {
      if (step > 0) ring.insert(current);
      ring.remove(incoming);
      if (!readInto(incoming)) --ahead;
      incoming = (incoming + 1) & (MatchSearch::kRing - 1);
      current = (current + 1) & (MatchSearch::kRing - 1);
    }
    ring.search(current, length, distance);
    if (ahead <= 0) break;
  }
  code.bit(false);
  code.bit(true);
  code.byte(0x00);
  code.byte(0xF0);
  code.byte(0x00);
  code.flush();
  result.bytes = code.out();
  result.extraParagraphs = static_cast<uint16_t>(leadParagraphs + 16);
  return result;
}

Bytes packRelocations091(const std::vector<MzRelocation>& relocations) {
  Bytes table;
  uint32_t last = 0;
  for (const uint32_t linear : sortedLinear(relocations)) {
    while (linear - last > 0xFFF0) {
      table += Bytes(3, '\0');
      last += 0xFFF0;
    }
    const uint32_t step = linear - last;
    if (step <= 255) {
      appendU8(table, step);
    } else {
      appendU8(table, 0);
      appendU16(table, step);
    }
    last = linear;
  }
  appendU8(table, 0);
  appendU16(table, 1);
  return table;
}

Bytes packRelocations090(const std::vector<MzRelocation>& relocations) {
  std::array<std::vector<uint16_t>, 16> frames;
  for (const uint32_t linear : sortedLinear(relocations))
    frames[(linear >> 16) & 0x0F].push_back(static_cast<uint16_t>(linear & 0xFFFF));
  Bytes table;
  for (const auto& frame : frames) {
    appendU16(table, static_cast<uint32_t>(frame.size()));
    for (const uint16_t offset : frame) appendU16(table, offset);
  }
  return table;
}

Bytes assembleLzexe(const LzexeParts& parts) {
  const bool v090 = parts.version == LzexeVersion::V090;
  // The decompressor's segment: parameter block, code, relocation table.
  // 0.90's block has a ninth word after the checksum that no unpacker reads
  // and whose meaning is not documented; it is written as 0.
  const uint32_t paramBytes = v090 ? 0x12 : 0x0E;
  const uint32_t tableAt = v090 ? 0x19D : 0x158;
  constexpr char kFiller = '\xCC';

  Bytes exe(0x20, '\0');
  exe += parts.stream;
  while (exe.size() % 16 != 0) exe.push_back('\0');
  const uint32_t dataParagraphs = static_cast<uint32_t>((parts.stream.size() + 15) / 16);
  const uint32_t segmentBytes = static_cast<uint32_t>(tableAt + parts.relocationTable.size());
  const uint32_t segmentParagraphs = (segmentBytes + 15) / 16;

  Bytes segment(paramBytes, '\0');
  putU16(segment, 0x00, parts.ip);
  putU16(segment, 0x02, parts.cs);
  putU16(segment, 0x04, parts.sp);
  putU16(segment, 0x06, parts.ss);
  putU16(segment, 0x08, dataParagraphs);
  putU16(segment, 0x0A, parts.extraParagraphs);
  putU16(segment, 0x0C, segmentBytes);
  segment += Bytes(tableAt - paramBytes, kFiller);
  segment += parts.relocationTable;
  if (v090) {
    // The decompressor adds up its segment's bytes, all but the checksum's own two.
    uint32_t sum = 0;
    for (size_t i = 0; i < segment.size(); ++i)
      if (i != 0x0E && i != 0x0F) sum += static_cast<uint8_t>(segment[i]);
    putU16(segment, 0x0E, sum & 0xFFFF);
  }
  exe += segment;

  const size_t total = exe.size();
  const uint32_t added = parts.extraParagraphs + segmentParagraphs + 9;
  exe[0] = 'M';
  exe[1] = 'Z';
  putU16(exe, 0x02, total % 512);
  putU16(exe, 0x04, (total + 511) / 512);
  putU16(exe, 0x08, 2);
  putU16(exe, 0x0A, (parts.minAlloc + added) & 0xFFFF);
  putU16(exe, 0x0C, parts.maxAlloc > 0xFFFF - (added & 0xFFFF) ? 0xFFFF : parts.maxAlloc + added);
  putU16(exe, 0x0E, (dataParagraphs + parts.extraParagraphs + segmentParagraphs) & 0xFFFF);
  putU16(exe, 0x10, 0x80);
  putU16(exe, 0x14, paramBytes);
  putU16(exe, 0x16, dataParagraphs);
  putU16(exe, 0x18, 0x1C);
  exe.replace(0x1C, 4, v090 ? "LZ09" : "LZ91");
  return exe;
}

Bytes packLzexe(const Bytes& plainExe, LzexeVersion version, LzexeCodeCounts* counts) {
  if (plainExe.size() < 0x1C || plainExe.compare(0, 2, "MZ") != 0 || version == LzexeVersion::NotPacked) return {};
  const uint32_t lastPage = readU16(plainExe, 0x02);
  const uint32_t pages = readU16(plainExe, 0x04);
  const uint32_t headerSize = uint32_t{readU16(plainExe, 0x08)} * 16;
  const uint32_t fileSize = pages == 0 ? 0 : (pages - 1) * 512 + (lastPage == 0 ? 512 : lastPage);
  if (fileSize < headerSize) return {};

  MzProgram program;
  program.image = sliceBytes(plainExe, headerSize, fileSize - headerSize);
  const uint32_t count = readU16(plainExe, 0x06);
  const uint32_t tableAt = readU16(plainExe, 0x18);
  for (uint32_t i = 0; i < count; ++i)
    program.relocations.push_back({readU16(plainExe, tableAt + 4 * i), readU16(plainExe, tableAt + 4 * i + 2)});

  const std::vector<uint32_t> linear = sortedLinear(program.relocations);
  if (!linear.empty() && linear.back() > 0xFFFFF) return {};
  if (version == LzexeVersion::V091) {
    for (size_t i = 0; i < linear.size(); ++i)
      if (linear[i] == (i == 0 ? 0 : linear[i - 1])) return {};
  } else {
    std::array<uint32_t, 16> perFrame{};
    for (const uint32_t l : linear)
      if (++perFrame[(l >> 16) & 0x0F] > 0xFFFF) return {};
  }

  LzexeParts parts;
  parts.version = version;
  parts.relocationTable =
      version == LzexeVersion::V091 ? packRelocations091(program.relocations) : packRelocations090(program.relocations);
  if (parts.relocationTable.size() + (version == LzexeVersion::V091 ? 0x158 : 0x19D) > 0xFFFF) return {};
  const LzexeStream stream = compressLzexe(program.image);
  if (counts) *counts = stream.counts;
  parts.stream = stream.bytes;
  parts.extraParagraphs = stream.extraParagraphs;
  parts.minAlloc = readU16(plainExe, 0x0A);
  parts.maxAlloc = readU16(plainExe, 0x0C);
  parts.ss = readU16(plainExe, 0x0E);
  parts.sp = readU16(plainExe, 0x10);
  parts.ip = readU16(plainExe, 0x14);
  parts.cs = readU16(plainExe, 0x16);
  return assembleLzexe(parts);
}
