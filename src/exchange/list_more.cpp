#include "exchange/list_more.h"

#include <algorithm>
#include <utility>

namespace {

constexpr char kMagic[] = "OMLM";
constexpr uint8_t kVersion = 2;
constexpr size_t kFixedBytes = 25;  // up to and including the extension's length

void appendCounts(Bytes& b, const ArchiveCounts& c) {
  appendU16(b, static_cast<uint16_t>(c.entryCount));
  appendU16(b, static_cast<uint32_t>(c.pcCount));
  appendU16(b, static_cast<uint32_t>(c.firstSong));
  appendU16(b, static_cast<uint32_t>(c.songCount));
}

ArchiveCounts readCounts(const Bytes& b, int64_t at) {
  return {readS16(b, at), readU16(b, at + 2), readU16(b, at + 4), readU16(b, at + 6)};
}

void appendBlock(Bytes& b, const Bytes& block) {
  appendU32(b, static_cast<uint32_t>(block.size()));
  b += block;
}

// Reads the fields in order, each only while the file holds it.
struct Reader {
  const Bytes& f;
  size_t at = 0;
  bool ok = true;
  uint32_t u8() {
    if (at + 1 > f.size()) ok = false;
    return ok ? byteAt(f, static_cast<int64_t>(at++)) : 0;
  }
  uint32_t u32() {
    if (at + 4 > f.size()) ok = false;
    const uint32_t v = ok ? readU32(f, static_cast<int64_t>(at)) : 0;
    at += ok ? 4 : 0;
    return v;
  }
  Bytes bytes(size_t n) {
    if (!ok || n > f.size() - at) {
      ok = false;
      return {};
    }
    Bytes b = f.substr(at, n);
    at += n;
    return b;
  }
  Bytes block() { return bytes(u32()); }
};

}  // namespace

ArchiveCounts countsOf(const SoundArchive& a) { return {a.entryCount, a.pcCount, a.firstSong, a.songCount}; }

void setCounts(SoundArchive& a, const ArchiveCounts& c) {
  a.entryCount = c.entryCount;
  a.pcCount = c.pcCount;
  a.firstSong = c.firstSong;
  a.songCount = c.songCount;
}

Bytes listMoreBytes(const ListMore& m) {
  Bytes b(kMagic, 4);
  appendU8(b, kVersion);
  appendU8(b, m.gameByte);
  appendU8(b, m.typeByte);
  appendU8(b, static_cast<uint32_t>(m.soundForm));
  appendCounts(b, m.counts);
  appendCounts(b, m.listedCounts);
  appendU8(b, static_cast<uint32_t>(m.extension.size()));
  b += m.extension;
  for (const ListMoreEntry& e : m.entries) {
    appendU32(b, static_cast<uint32_t>(e.priority));
    appendU32(b, static_cast<uint32_t>(e.name.size()));
    b += e.name;
  }
  appendU8(b, static_cast<uint32_t>(std::min<size_t>(m.fileName.size(), 255)));
  b += m.fileName.substr(0, 255);
  for (const ListMoreEntry& e : m.entries) {
    appendU8(b, e.placeholderFlag);
    appendBlock(b, e.placeholderBytes);
    appendU8(b, e.shortChunk ? 1 : 0);
    if (e.shortChunk) appendBlock(b, *e.shortChunk);
  }
  appendU8(b, m.sndLayout.read ? 1 : 0);
  appendU8(b, static_cast<uint32_t>(std::min<size_t>(m.sndLayout.header.size(), 255)));
  b += m.sndLayout.header.substr(0, 255);
  appendU32(b, static_cast<uint32_t>(m.sndLayout.lengthAfterEnd));
  appendBlock(b, m.sndLayout.tail);
  appendU8(b, m.audioLayout.read ? 1 : 0);
  appendBlock(b, m.audioLayout.tail);
  appendU32(b, m.audioLayout.closingBelowEnd);
  return b;
}

std::optional<ListMore> parseListMore(const Bytes& f) {
  if (f.size() < kFixedBytes || f.compare(0, 4, kMagic) != 0 || byteAt(f, 4) < 1 || byteAt(f, 4) > kVersion)
    return std::nullopt;
  ListMore m;
  m.gameByte = byteAt(f, 5);
  m.typeByte = byteAt(f, 6);
  const uint8_t form = byteAt(f, 7);
  if (form != static_cast<uint8_t>(SoundForm::Byte) && form != static_cast<uint8_t>(SoundForm::Word))
    return std::nullopt;
  m.soundForm = static_cast<SoundForm>(form);
  m.counts = readCounts(f, 8);
  m.listedCounts = readCounts(f, 16);
  if (m.counts.entryCount < 0 || m.counts.entryCount > kMaxEntries) return std::nullopt;
  const size_t extensionLength = byteAt(f, 24);
  size_t at = kFixedBytes + extensionLength;
  if (at > f.size()) return std::nullopt;
  m.extension = f.substr(kFixedBytes, extensionLength);
  for (int i = 0; i < m.counts.entryCount; ++i) {
    if (at + 8 > f.size()) return std::nullopt;
    ListMoreEntry e;
    e.priority = readS32(f, static_cast<int64_t>(at));
    const size_t nameLength = readU32(f, static_cast<int64_t>(at) + 4);
    at += 8;
    if (at + nameLength > f.size()) return std::nullopt;
    e.name = f.substr(at, nameLength);
    at += nameLength;
    m.entries.push_back(std::move(e));
  }
  if (byteAt(f, 4) >= 2) {
    Reader r{f, at};
    m.fileName = r.bytes(r.u8());
    // A yes-or-no byte is 0 or 1; anything else is not this layout.
    auto flag = [&r]() {
      const uint32_t v = r.u8();
      if (v > 1) r.ok = false;
      return v == 1;
    };
    for (ListMoreEntry& e : m.entries) {
      e.placeholderFlag = static_cast<uint8_t>(r.u8());
      e.placeholderBytes = r.block();
      if (flag()) e.shortChunk = r.block();
    }
    m.sndLayout.read = flag();
    m.sndLayout.header = r.bytes(r.u8());
    m.sndLayout.lengthAfterEnd = static_cast<int32_t>(r.u32());
    m.sndLayout.tail = r.block();
    m.audioLayout.read = flag();
    m.audioLayout.tail = r.block();
    m.audioLayout.closingBelowEnd = r.u32();
    if (!r.ok) return std::nullopt;
    at = r.at;
    m.hasLayout = true;
  }
  if (at != f.size()) return std::nullopt;
  return m;
}

bool describesListDat(const ListMore& m, const Bytes& listDat) {
  return listDat.size() >= 4 && m.gameByte == byteAt(listDat, 0) && m.typeByte == byteAt(listDat, 1) &&
         m.counts.entryCount == readS16(listDat, 2);
}
