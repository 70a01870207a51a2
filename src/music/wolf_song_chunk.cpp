#include "music/wolf_song_chunk.h"

#include "music/imf_song.h"

namespace {

bool isPrintable(char c) {
  const auto u = static_cast<unsigned char>(c);
  return u >= 0x20 && u < 0x7F;
}

// The zero-terminated text from `from` on; nothing when a byte that is not
// printable, or the end, comes before the zero byte.
std::optional<Bytes> printableText(const Bytes& b, size_t from) {
  for (size_t i = from; i < b.size(); ++i) {
    if (b[i] == '\0') return b.substr(from, i - from);
    if (!isPrintable(b[i])) return std::nullopt;
  }
  return std::nullopt;
}

std::optional<WolfSongTag> parseTag(const Bytes& tag) {
  if (tag.size() != kSongTagBytes) return std::nullopt;
  WolfSongTag t;
  t.value = readU16(tag, 0);
  if (t.value > 1) return std::nullopt;
  const std::optional<Bytes> name = printableText(tag, 2);
  if (!name) return std::nullopt;
  t.name = *name;
  size_t at = 2 + t.name.size() + 1;
  // "IMF" as a zero-terminated text; ROSTER's tag has "F" in its place.
  const std::optional<Bytes> kind = printableText(tag, at);
  if (!kind || kind->empty() || !endsWith("IMF", *kind)) return std::nullopt;
  at += kind->size() + 1;
  // The bytes between "IMF" and the path are not text of their own: the path
  // is the first run of printable bytes that a zero byte ends and that names
  // an .IMF file.
  while (at < tag.size()) {
    if (!isPrintable(tag[at])) {
      ++at;
      continue;
    }
    size_t end = at;
    while (end < tag.size() && isPrintable(tag[end])) ++end;
    if (end < tag.size() && tag[end] == '\0') {
      const Bytes run = tag.substr(at, end - at);
      if (run.size() > 4 && endsWith(upperCase(run), ".IMF")) {
        t.sourcePath = run;
        return t;
      }
    }
    at = end;
  }
  return std::nullopt;
}

// A stub whose tag does not follow the pattern ("FUNKYOU" 00 00 "IMF", or a
// name and nine zero bytes): its length word 0 says it holds no records, and
// its name is the first zero-terminated text after that word.
std::optional<WolfSongTag> parseStubTag(const Bytes& stub) {
  if (stub.size() != kSongTagBytes || !isPrintable(stub[2])) return std::nullopt;
  const std::optional<Bytes> name = printableText(stub, 2);
  if (!name) return std::nullopt;
  WolfSongTag t;
  t.name = *name;
  return t;
}

}  // namespace

std::optional<WolfSongChunk> parseWolfSongChunk(const Bytes& data) {
  WolfSongChunk chunk;
  if (data.size() == kSongTagBytes && readU16(data, 0) == 0) {
    std::optional<WolfSongTag> tag = parseTag(data);
    if (!tag) tag = parseStubTag(data);
    if (!tag) return std::nullopt;
    chunk.kind = WolfChunkKind::Stub;
    chunk.tag = data;
    chunk.tagOnly = true;
    chunk.fields = *tag;
    return chunk;
  }
  const size_t length = readU16(data, 0);
  if (data.size() != 2 + length + kSongTagBytes) return std::nullopt;
  const std::optional<WolfSongTag> tag = parseTag(data.substr(2 + length));
  if (!tag) return std::nullopt;
  chunk.kind = length == 0 ? WolfChunkKind::Stub : WolfChunkKind::Song;
  chunk.records = data.substr(2, length);
  chunk.tag = data.substr(2 + length);
  chunk.fields = *tag;
  return chunk;
}

Bytes wolfSongChunkBytes(const WolfSongChunk& chunk) {
  if (chunk.tagOnly && chunk.records.empty()) return chunk.tag;
  Bytes out;
  appendU16(out, static_cast<uint32_t>(chunk.records.size()));
  return out + chunk.records + chunk.tag;
}

Bytes wolfSongDisplayName(const WolfSongChunk& chunk) {
  return chunk.kind == WolfChunkKind::Stub ? Bytes("<EMPTY>") : chunk.fields.name;
}

Bytes songRecordsOf(const Bytes& songData) {
  const std::optional<WolfSongChunk> wolf = parseWolfSongChunk(songData);
  return wolf ? wolf->records : parseSong(songData).songRecords;
}

bool isEmptySong(const Bytes& songData) {
  const std::optional<WolfSongChunk> wolf = parseWolfSongChunk(songData);
  return wolf && wolf->kind == WolfChunkKind::Stub;
}
