// Saving the archive: an SND file for the Keen 1-3 family, or the AUDIOT data
// file with its AUDIOHED: uncompressed data as it was loaded, compressed data
// coded again with the dictionary it was loaded with (or, without one,
// uncoded behind a new pass-through AUDIODCT), plus PATCH.TXT where the game
// keeps its tables in the executable. All files of one save are staged and
// replaced together.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <optional>
#include <utility>
#include <vector>

#include "archive/audio_formats.h"

#include <cctype>

namespace {

constexpr uint32_t kSndMaxLength = 65535;  // the SND header's 16-bit length and offsets

// A PC speaker or AdLib chunk: the tone/note count without the closing
// byte, the priority word, the instrument, the bytes and the name.
Bytes soundRecord(const SoundEntry& e) {
  Bytes r;
  appendU32(r, static_cast<uint32_t>(e.data.size()) - 1u);  // empty data gives FFFFFFFF
  appendU16(r, static_cast<uint32_t>(e.priority) & 0xFFFF);
  r += e.instrument;
  r += e.data;
  r += e.name;
  return r;
}

// An empty chunk as it was read (too short to hold anything) stays so: in
// the sounds' range while nobody gave the entry data, a priority or a name.
bool keepsShortChunk(const SoundArchive& a, int i) {
  const SoundEntry& e = a.entries[static_cast<size_t>(i)];
  const bool untouched = e.priority == 0 && (e.name.empty() || e.name == Bytes("<EMPTY>\0", 8));
  return e.data.empty() && e.shortChunk && (i >= 2 * a.pcCount || untouched);
}

Bytes lengthPrefixed(const Bytes& b) {
  Bytes r;
  appendU32(r, static_cast<uint32_t>(b.size()));
  return r + b;
}

}  // namespace

Bytes buildSndSave(const SoundArchive& a) {
  const int count = std::max<int>(0, a.entryCount);
  const uint32_t dataStart = static_cast<uint32_t>(16 + 16 * count);
  // Records without bytes of their own point at one shared empty sound at
  // the start of the data, written only when some record needs it.
  bool shared = false;
  for (int i = 0; i < count; ++i) {
    const SoundEntry& e = a.entries[static_cast<size_t>(i)];
    shared = shared || (e.data.empty() && e.placeholderBytes.empty());
  }
  Bytes records;
  Bytes area = shared ? Bytes("\x00\x00\xFF\xFF", 4) : Bytes();
  for (int i = 0; i < count; ++i) {
    const SoundEntry& e = a.entries[static_cast<size_t>(i)];
    const Bytes& bytes = e.data.empty() ? e.placeholderBytes : e.data;
    appendU16(records, bytes.empty() ? dataStart : dataStart + static_cast<uint32_t>(area.size()));
    appendU8(records, static_cast<uint32_t>(e.priority));
    appendU8(records, !e.data.empty() ? 8u : bytes.empty() ? 1u : e.placeholderFlag);
    area += bytes;
    Bytes name = e.name.substr(0, 12);
    name.resize(12, '\0');
    records += name;
  }
  const SndLayout& layout = a.sndLayout;
  const int64_t soundsEnd = 16 + static_cast<int64_t>(records.size() + area.size());
  // The header as read, with the count and (where the game keeps it so) the
  // count less 3 brought up to date; the length keeps its distance from the
  // end of the sounds.
  Bytes file = layout.read && layout.header.size() == 16 ? layout.header : Bytes("SND\0\0\0\0\0\0\0\0\0\0\0\0\0", 16);
  const int readCount = readS16(file, 6) == 0 ? 63 : readS16(file, 6);
  const int64_t length = std::clamp<int64_t>(soundsEnd + (layout.read ? layout.lengthAfterEnd : 0), 0, 0xFFFF);
  putU16(file, 4, static_cast<uint32_t>(length));
  if (!(layout.read && readS16(file, 6) == 0 && count == 63)) putU16(file, 6, static_cast<uint32_t>(count));
  if (!layout.read || readU32(file, 8) == static_cast<uint32_t>(readCount - 3))
    putU32(file, 8, static_cast<uint32_t>(count - 3));
  return file + records + area + layout.tail;
}

AudioSave buildAudioSave(const SoundArchive& a, ArchiveType archiveType, int gameIndex) {
  AudioSave s;
  const bool raw = archiveType == ArchiveType::AudioPlain;
  for (int i = 0; i < a.entryCount; ++i) {
    appendU32(s.header, static_cast<uint32_t>(s.data.size()));
    const SoundEntry& e = a.entries[static_cast<size_t>(i)];
    if (i < 2 * a.pcCount && keepsShortChunk(a, i)) {
      // An empty sound chunk stays empty as it was read.
      if (raw) s.data += *e.shortChunk;
    } else if (i < 2 * a.pcCount) {
      const Bytes r = soundRecord(e);
      s.data += raw ? r : lengthPrefixed(r);
    } else if (i < a.firstSong) {
      // Reserved chunks are written empty; the uncompressed layout marks the
      // end of them with "!ID!", a chunk of its own before the songs.
      if (raw && e.shortChunk && !e.shortChunk->empty())
        s.data += *e.shortChunk;
      else if (raw && i == a.firstSong - 1 && a.firstSong < a.entryCount)
        s.data += "!ID!";
    } else {
      s.data += raw ? e.data : lengthPrefixed(e.data);
    }
  }
  AudioLayout layout = a.audioLayout;
  if (raw && !layout.read && a.firstSong == a.entryCount && a.firstSong > 2 * a.pcCount) {
    // Reserved chunks and no song after them (Duke Nukem II's layout): the
    // mark stands past every chunk, and the closing offset before the mark
    // that ends the last sound.
    layout.tail = "!ID!";
    layout.closingBelowEnd = 4;
  }
  const uint32_t end = static_cast<uint32_t>(s.data.size());
  const uint32_t below = raw ? std::min(layout.closingBelowEnd, end) : 0;
  appendU32(s.header, end - below);
  if (raw) s.data += layout.tail;
  appendU8(s.data, static_cast<uint32_t>(gameIndex));
  appendU8(s.data, archiveTypeByte(archiveType));
  s.data += "MoZa";
  return s;
}

Bytes savedChunk(const SoundArchive& a, int i) {
  const SoundEntry& e = a.entries[static_cast<size_t>(i)];
  if (i < 2 * a.pcCount) return keepsShortChunk(a, i) ? Bytes() : soundRecord(e);
  return i < a.firstSong ? Bytes() : e.data;
}

Bytes savedChunkKey(const SoundArchive& a, int i) {
  const char kind = i < a.pcCount ? 'P' : i < 2 * a.pcCount ? 'A' : 'S';
  return kind + savedChunk(a, i);
}

namespace {

// The chunks a compressed save has to code: those not kept from the load.
template <typename Visit>
void visitCodedChunks(const SoundArchive& a, const HuffmanForm& form, Visit visit) {
  for (int i = 0; i < a.entryCount; ++i) {
    const Bytes chunk = savedChunk(a, i);
    if (!chunk.empty() && !form.storedChunks.contains(savedChunkKey(a, i))) visit(i, chunk);
  }
}

}  // namespace

std::optional<UncodedByte> firstUncodedByte(const SoundArchive& a, const HuffmanForm& form) {
  const HuffmanCodes codes = huffmanCodesOf(loadHuffmanTables(form.dictionary));
  std::optional<UncodedByte> found;
  visitCodedChunks(a, form, [&](int i, const Bytes& chunk) {
    if (found) return;
    if (const std::optional<uint8_t> v = firstUncodedByte(codes, chunk)) found = UncodedByte{i, *v};
  });
  return found;
}

Result<AudioSave, UncodedByte> buildCompressedAudioSave(const SoundArchive& a, const HuffmanForm& form,
                                                        int gameIndex) {
  const HuffmanCodes codes = huffmanCodesOf(loadHuffmanTables(form.dictionary));
  AudioSave s;
  for (int i = 0; i < a.entryCount; ++i) {
    appendU32(s.header, static_cast<uint32_t>(s.data.size()));
    if (keepsShortChunk(a, i)) {
      // Stored as it was read: in the games' files, no bytes at all.
      s.data += *a.entries[static_cast<size_t>(i)].shortChunk;
      continue;
    }
    const Bytes chunk = savedChunk(a, i);
    if (chunk.empty()) continue;
    const auto kept = form.storedChunks.find(savedChunkKey(a, i));
    if (kept != form.storedChunks.end()) {
      s.data += kept->second;
      continue;
    }
    const Result<Bytes, uint8_t> coded = encodeChunk(codes, chunk);
    if (!coded) return failure(UncodedByte{i, coded.error()});
    appendU32(s.data, static_cast<uint32_t>(chunk.size()));
    s.data += coded.value();
  }
  appendU32(s.header, static_cast<uint32_t>(s.data.size()));
  appendU8(s.data, static_cast<uint32_t>(gameIndex));
  appendU8(s.data, archiveTypeByte(ArchiveType::AudioHuffman));
  s.data += "MoZa";
  return s;
}

std::string uncodedByteText(const UncodedByte& uncoded, const std::string& dictionarySource) {
  char value[8];
  std::snprintf(value, sizeof value, "0x%02X", uncoded.value);
  return "The audio dictionary of " + dictionarySource + " has no code for the byte " + value + " in entry" +
         numberText(uncoded.entry) + ", so the sounds cannot be saved compressed with it.";
}

std::string saveNameOf(const std::string& target, const std::string& extension) {
  const size_t extensionLength =
      !extension.empty() && extension.size() < 4 && endsWith(target, extension) ? extension.size() : 4;
  return upperCase(dropLast(target, extensionLength));
}

std::string typedSaveName(const std::string& typed, const std::string& extension) {
  if (!extension.empty() && typed.size() > extension.size() && endsWith(upperCase(typed), upperCase(extension)))
    return dropLast(typed, extension.size());
  return typed;
}

std::string savedNameExtension(const std::string& typed, const std::string& extension,
                               const std::string& fileExtension) {
  if (!extension.empty() && typed.size() > extension.size() && endsWith(upperCase(typed), upperCase(extension)))
    return typed.substr(typed.size() - extension.size());
  const bool lower = typed.find_first_of("abcdefghijklmnopqrstuvwxyz") != std::string::npos &&
                     typed.find_first_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ") == std::string::npos;
  if (lower) {
    std::string out = extension;
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
  }
  return upperCase(fileExtension) == upperCase(extension) ? fileExtension : extension;
}

Result<SaveFiles, SaveRefusal> buildSaveFiles(const SoundArchive& archive, const SaveRequest& r) {
  if (r.archiveType < ArchiveType::Snd || r.archiveType > ArchiveType::AudioPassThrough)
    return failure(SaveRefusal::LayoutNotWritable);
  SaveFiles out;
  // The data file's name as it is written.
  const std::string dataName = r.name + (r.nameExtension.empty() ? r.extension : r.nameExtension);
  const bool coded = r.archiveType == ArchiveType::AudioHuffman && r.huffman;
  if (patchScriptWanted(r.archiveType, r.gameIndex, r.patchPresent))
    out.files.emplace_back(r.folder + "PATCH.TXT",
                           buildPatchScript(r.gameIndex, r.soundForm, archive.firstSong, r.name, r.extension,
                                            coded ? DictionaryPatch::GameOwn : DictionaryPatch::Patched));
  out.savedType = r.archiveType;
  if (coded) {
    Result<AudioSave, UncodedByte> s = buildCompressedAudioSave(archive, *r.huffman, r.gameIndex);
    if (!s) return failure(SaveRefusal::ByteNotCoded);
    out.files.emplace_back(r.folder + dataName, std::move(s.value().data));
    out.files.emplace_back(r.folder + "AUDIOHED" + r.extension, std::move(s.value().header));
    if (r.writeDictionary) out.files.emplace_back(r.folder + "AUDIODCT" + r.extension, r.huffman->dictionary);
  } else if (r.archiveType == ArchiveType::Snd) {
    Bytes snd = buildSndSave(archive);
    if (snd.size() > kSndMaxLength) return failure(SaveRefusal::SndTooLong);
    out.files.emplace_back(r.folder + dataName, std::move(snd));
  } else {
    if (r.archiveType == ArchiveType::AudioHuffman) {
      out.files.emplace_back(r.folder + "AUDIODCT" + r.extension, passThroughDictionary());
      out.savedType = ArchiveType::AudioPassThrough;
    }
    AudioSave s = buildAudioSave(archive, out.savedType, r.gameIndex);
    out.files.emplace_back(r.folder + dataName, std::move(s.data));
    out.files.emplace_back(r.folder + "AUDIOHED" + r.extension, std::move(s.header));
  }
  return out;
}
