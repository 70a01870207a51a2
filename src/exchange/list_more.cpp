#include "exchange/list_more.h"

#include <utility>

namespace {

constexpr char kMagic[] = "OMLM";
constexpr uint8_t kVersion = 1;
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
  return b;
}

std::optional<ListMore> parseListMore(const Bytes& f) {
  if (f.size() < kFixedBytes || f.compare(0, 4, kMagic) != 0 || byteAt(f, 4) != kVersion) return std::nullopt;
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
  if (at != f.size()) return std::nullopt;
  return m;
}

bool describesListDat(const ListMore& m, const Bytes& listDat) {
  return listDat.size() >= 4 && m.gameByte == byteAt(listDat, 0) && m.typeByte == byteAt(listDat, 1) &&
         m.counts.entryCount == readS16(listDat, 2);
}
