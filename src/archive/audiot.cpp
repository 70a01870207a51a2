// The Keen 4-6 AUDIOT layout: a data file of chunks, the AUDIOHED table of
// 32-bit chunk offsets (one more than there are chunks) and, for compressed
// data, the AUDIODCT Huffman dictionary. Header and dictionary may also sit
// inside the game's executable.
#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "archive/audio_formats.h"
#include "archive/game_table.h"

namespace {

constexpr int64_t kSmallestChunk = 6;  // shorter stored payloads are empty slots

std::vector<uint32_t> offsetsOf(const Bytes& header) {
  std::vector<uint32_t> off(header.size() / 4);
  for (size_t i = 0; i < off.size(); ++i) off[i] = readU32(header, static_cast<int64_t>(4 * i));
  return off;
}

// Splits one decoded chunk into the fields of its kind.
void parseChunk(const Bytes& chunk, int index, int32_t pcCount, SoundEntry& e) {
  const int64_t size = static_cast<int64_t>(chunk.size());
  // The length field counts the tone or note bytes without the closing one.
  const int64_t h = static_cast<int16_t>(static_cast<uint16_t>(readU16(chunk, 0) + 1));
  const int16_t word = readS16(chunk, 4);
  e.priority = word % 256;
  if (index < pcCount) {
    e.data = sliceBytes(chunk, 6, h);
    if (size > 6 + h) e.name = sliceFrom(chunk, 6 + h);
  } else if (index < 2 * pcCount) {
    e.instrument = sliceBytes(chunk, 6, kInstrumentBytes);
    // A chunk cut short still gives a whole instrument, so every screen can
    // rely on its 17 bytes.
    e.instrument.resize(kInstrumentBytes, '\0');
    e.data = sliceBytes(chunk, 23, h);
    if (size > 23 + h) e.name = sliceFrom(chunk, 23 + h);
  } else {
    // Songs and reserved chunks are kept whole; a song's tag block, when
    // present, starts with its 16-byte name after the records.
    e.data = chunk;
    if (size > h + 4) e.name = sliceBytes(chunk, h + 3, 16);
  }
}

// Whether a chunk read from the data holds what its lengths say: a
// compressed chunk decodes to its stated length, a pass-through chunk holds
// as many bytes as its length prefix says, and an uncompressed sound chunk
// holds the tone or note bytes its 32-bit length counts (real sounds are far
// shorter than 64 KiB), a song the records its 16-bit length word counts (a
// song without one starts with the record 00 00 00 00, a length of 0).
// Reserved chunks carry no length and always fit.
bool chunkFits(ArchiveType type, const Bytes& chunk, int32_t stated, int index, int32_t pcCount, int32_t firstSong) {
  const int64_t size = static_cast<int64_t>(chunk.size());
  if (type == ArchiveType::AudioHuffman) return stated > 0 && size == stated;
  if (type == ArchiveType::AudioPassThrough) return stated >= 0 && stated <= size;
  if (index >= firstSong) return 2 + static_cast<int64_t>(readU16(chunk, 0)) <= size;
  if (index >= 2 * pcCount) return true;
  const uint32_t length = readU32(chunk, 0);
  const int64_t needed = (index < pcCount ? 6 : 23) + static_cast<int64_t>(length) + 1;
  return length < 0x10000 && needed <= size;
}

}  // namespace

std::string layoutMisfitText(const std::string& fileName, ArchiveType type, const LayoutFit& fit) {
  const std::string counts = std::to_string(fit.misfits) + " of " + std::to_string(fit.checked);
  switch (type) {
    case ArchiveType::Snd:
      return fileName + " does not read as a Keen 1-3 sound file: " + counts + " sounds start outside its data";
    case ArchiveType::AudioHuffman:
      return fileName + " does not read as compressed sound data: " + counts +
             " chunks do not decode to the lengths they state";
    case ArchiveType::AudioPassThrough:
      return fileName + " does not read as sound data with a pass-through dictionary: " + counts +
             " chunks are shorter than their lengths say";
    default:
      return fileName + " does not read as uncompressed sound data: " + counts +
             " chunks are shorter than their lengths say";
  }
}

AudioArchiveCounts countAudioChunks(const Bytes& header) {
  const std::vector<uint32_t> off = offsetsOf(header);
  AudioArchiveCounts c;
  c.entryCount = std::max<int32_t>(0, static_cast<int32_t>(off.size()) - 1);
  uint32_t x = 0;
  for (int32_t i = 0; i < c.entryCount; ++i) {
    if (off[static_cast<size_t>(i)] == off[static_cast<size_t>(i) + 1]) {
      c.pcCount = (i - 1) / 2 + 1;
      x = off[static_cast<size_t>(i)];
      break;
    }
  }
  size_t k = off.size();
  // Some headers end with an extra offset of 0 after the end of the data. It
  // must not stop the count, or the songs before it would be taken for
  // reserved chunks (which are saved empty); the empty chunk it closes is
  // counted as the last song.
  if (k >= 2 && off[k - 1] == 0 && off[k - 2] > x) {
    ++c.songCount;
    --k;
  }
  while (k-- > 0 && off[k] > x) ++c.songCount;
  // A header whose first offset already lies past X would count the end
  // offset of no chunk as a song; the songs never outnumber the chunks.
  c.songCount = std::min(c.songCount, c.entryCount);
  return c;
}

LayoutFit parseAudioArchive(const Bytes& data, const Bytes& header, ArchiveType archiveType, const HuffmanTables& tables,
                            SoundArchive& a) {
  LayoutFit fit;
  const std::vector<uint32_t> off = offsetsOf(header);
  const AudioArchiveCounts c = countAudioChunks(header);
  a.entryCount = static_cast<int16_t>(c.entryCount);
  a.pcCount = c.pcCount;
  a.songCount = c.songCount;
  a.firstSong = c.entryCount - c.songCount;
  const int64_t dataSize = static_cast<int64_t>(data.size());
  const int64_t prefix = archiveType == ArchiveType::AudioPlain ? 0 : 4;
  for (int32_t i = 0; i < c.entryCount; ++i) {
    SoundEntry& e = a.entries[static_cast<size_t>(i)];
    e = SoundEntry{};
    const int64_t start = static_cast<int64_t>(off[static_cast<size_t>(i)]) + prefix;
    const int64_t end = off[static_cast<size_t>(i) + 1];
    // Offsets that go backwards or past the end of the file give empty slots.
    if (end - start < kSmallestChunk || end > dataSize) {
      e.name = Bytes("<EMPTY>\0", 8);
      const int64_t stored = std::max<int64_t>(0, end - (start - prefix));
      e.shortChunk = end <= dataSize ? sliceBytes(data, start - prefix, stored) : Bytes();
      continue;
    }
    const Bytes payload = data.substr(static_cast<size_t>(start), static_cast<size_t>(end - start));
    const int32_t stated = readS32(data, start - 4);
    const Bytes chunk = archiveType == ArchiveType::AudioHuffman ? decodeChunk(tables, payload, stated) : payload;
    ++fit.checked;
    if (!chunkFits(archiveType, chunk, stated, i, a.pcCount, a.firstSong)) ++fit.misfits;
    parseChunk(chunk, i, a.pcCount, e);
  }
  a.audioLayout = AudioLayout{};
  a.audioLayout.read = true;
  if (archiveType == ArchiveType::AudioPlain && !off.empty()) {
    uint32_t largest = 0;
    for (const uint32_t o : off)
      if (o <= dataSize) largest = std::max(largest, o);
    // A trailer of this program's own saves is not part of the layout.
    const int64_t kept = endsWith(data, "MoZa") && data.size() >= 6 ? dataSize - 6 : dataSize;
    if (largest < kept) a.audioLayout.tail = data.substr(largest, static_cast<size_t>(kept - largest));
    if (off.back() > 0 && off.back() < largest) a.audioLayout.closingBelowEnd = largest - off.back();
  }
  while (a.firstSong < a.entryCount && a.entries[static_cast<size_t>(a.firstSong)].data.empty()) {
    ++a.firstSong;
    --a.songCount;
  }
  for (int32_t i = a.firstSong; i < a.entryCount; ++i) a.entries[static_cast<size_t>(i)].name = Bytes("[IMF SONG]\0", 11);
  return fit;
}

std::map<Bytes, Bytes> storedChunksOf(const Bytes& data, const Bytes& header, const HuffmanTables& tables,
                                      const SoundArchive& a) {
  const std::vector<uint32_t> off = offsetsOf(header);
  std::vector<uint32_t> starts = off;
  std::sort(starts.begin(), starts.end());
  const int64_t dataSize = static_cast<int64_t>(data.size());
  std::map<Bytes, Bytes> kept;
  for (int32_t i = 0; i < a.entryCount && static_cast<size_t>(i) + 1 < off.size(); ++i) {
    const Bytes chunk = savedChunk(a, i);
    if (chunk.empty()) continue;
    // The region the loader decoded (it read only these), and where the
    // next chunk starts.
    const int64_t start = off[static_cast<size_t>(i)];
    const int64_t end = off[static_cast<size_t>(i) + 1];
    if (end - start - 4 < kSmallestChunk || end > dataSize) continue;
    const auto next = std::upper_bound(starts.begin(), starts.end(), off[static_cast<size_t>(i)]);
    const int64_t cut = std::min<int64_t>(end, next == starts.end() ? end : static_cast<int64_t>(*next));
    Bytes stored = data.substr(static_cast<size_t>(start), static_cast<size_t>(cut - start));
    if (cut < end) {
      const int32_t length = readS32(data, start);
      const Bytes whole = data.substr(static_cast<size_t>(start) + 4, static_cast<size_t>(end - start - 4));
      if (cut - start < 4 || decodeChunk(tables, stored.substr(4), length) != decodeChunk(tables, whole, length))
        continue;
    }
    kept.emplace(savedChunkKey(a, i), std::move(stored));
  }
  return kept;
}

std::shared_ptr<const HuffmanForm> codingFormOf(const Bytes& dictionary) {
  if (dictionary == Bytes(dictionary.size(), '\0') || isPassThroughDictionary(dictionary)) return nullptr;
  auto form = std::make_shared<HuffmanForm>();
  form->dictionary = dictionary;
  return form;
}

Result<FoundInExecutable, ErrorCode> locateHeaderInExecutable(const Bytes& exe, uint64_t dataLength) {
  auto asBytes = [](uint64_t v) {
    Bytes b;
    appendU32(b, static_cast<uint32_t>(v));
    return b;
  };
  size_t at = exe.find(asBytes(dataLength));
  if (at == Bytes::npos) at = exe.find(asBytes(dataLength - 4));
  if (at == Bytes::npos) return failure(ErrorCode::NoHeaderInExecutable);
  // Walk back group by group from the end offset to the zero first offset.
  std::vector<Bytes> groups;
  int64_t p = static_cast<int64_t>(at) + 1;  // counted from 1
  for (;;) {
    groups.push_back(sliceBytes(exe, p - 1, 4));
    p -= 4;
    if (p < 1000) return failure(ErrorCode::HeaderUnreadable);
    if (readU32(exe, p - 1) == 0) break;
  }
  FoundInExecutable found;
  found.position = p - 1;
  found.bytes = Bytes(4, '\0');
  for (auto g = groups.rbegin(); g != groups.rend(); ++g) found.bytes += *g;
  return found;
}

Result<Bytes, ErrorCode> findHeaderInExecutable(const Bytes& exe, uint64_t dataLength) {
  Result<FoundInExecutable, ErrorCode> found = locateHeaderInExecutable(exe, dataLength);
  if (!found) return failure(found.error());
  return std::move(found).value().bytes;
}

std::optional<int64_t> locateDictionaryInExecutable(const Bytes& exe, int gameIndex) {
  // The dictionary's last node is the root's bit-1 child 509 (FD 01); zero
  // bytes follow it in the executables.
  const size_t at = exe.find(Bytes("\xFD\x01\x00\x00\x00\x00", 6));
  if (at == Bytes::npos) return std::nullopt;
  return static_cast<int64_t>(at) - 1018 + (gameIndex == 7 ? 2044 : 0);
}

Bytes findDictionaryInExecutable(const Bytes& exe, int gameIndex) {
  Bytes dictionary(1024, '\0');
  const std::optional<int64_t> start = locateDictionaryInExecutable(exe, gameIndex);
  if (!start) return dictionary;
  for (int64_t k = 0; k < 1024; ++k) dictionary[static_cast<size_t>(k)] = static_cast<char>(byteAt(exe, *start + k));
  return dictionary;
}

AudioLoadStep assembleAudioArchive(const AudioSources& sources) {
  AudioLoadStep step;
  // The lookup is built only in the step that decodes, not in those that ask
  // for another part first.
  Bytes dictionary;
  if ((sources.gameIndex >= 34 && sources.gameIndex <= 36) || sources.savedPlain) {
    step.archiveType = ArchiveType::AudioPlain;
  } else {
    step.archiveType = ArchiveType::AudioHuffman;
    if (!sources.dictionary.lookedFor) {
      step.wanted = AudioPart::Dictionary;
      return step;
    }
    if (sources.dictionary.bytes) {
      dictionary = *sources.dictionary.bytes;
    } else if (sources.dictionaryOptional && !sources.executable) {
      if (!sources.executableAbsent) {
        step.wanted = AudioPart::Executable;
        return step;
      }
      step.notes.push_back(AudioLoadNote::NoDictionaryNorExecutable);
      step.archiveType = ArchiveType::AudioPlain;
    } else {
      step.notes.push_back(AudioLoadNote::DictionaryFromExecutable);
      if (!sources.executable) {
        step.wanted = AudioPart::Executable;
        return step;
      }
      dictionary = findDictionaryInExecutable(*sources.executable, sources.gameIndex);
      // Wolfenstein 3-D keeps its audio uncompressed and has no dictionary:
      // decoding with none would show garbage and a save would destroy the
      // data, so without a dictionary the chunks are read as they are.
      if (dictionary == Bytes(dictionary.size(), '\0')) {
        step.notes.push_back(AudioLoadNote::NoDictionaryInExecutable);
        step.archiveType = ArchiveType::AudioPlain;
      }
    }
    if (step.archiveType != ArchiveType::AudioPlain && isPassThroughDictionary(dictionary))
      step.archiveType = ArchiveType::AudioPassThrough;
  }

  if (!sources.header.lookedFor) {
    step.wanted = AudioPart::Header;
    return step;
  }
  Bytes header;
  if (sources.header.bytes) {
    header = *sources.header.bytes;
  } else {
    if (!sources.executable && sources.executableAbsent) {
      step.fault = AudioLoadFault::NoHeader;
      return step;
    }
    step.notes.push_back(AudioLoadNote::HeaderFromExecutable);
    if (!sources.executable) {
      step.wanted = AudioPart::Executable;
      return step;
    }
    Result<Bytes, ErrorCode> found = findHeaderInExecutable(*sources.executable, sources.data.size());
    if (!found) {
      step.fault = found.error() == ErrorCode::NoHeaderInExecutable ? AudioLoadFault::NoHeaderInExecutable
                                                                     : AudioLoadFault::HeaderUnreadable;
      return step;
    }
    header = std::move(found).value();
  }
  if (header.size() % 4 != 0) {
    step.fault = AudioLoadFault::HeaderLength;
    return step;
  }
  step.counts = countAudioChunks(header);
  if (step.counts.entryCount > kMaxEntries) {
    step.fault = AudioLoadFault::TooManyEntries;
    return step;
  }
  const HuffmanTables tables =
      step.archiveType == ArchiveType::AudioHuffman ? loadHuffmanTables(dictionary) : HuffmanTables{};
  step.fit = parseAudioArchive(sources.data, header, step.archiveType, tables, step.archive);
  if (step.archiveType == ArchiveType::AudioHuffman) {
    auto form = std::make_shared<HuffmanForm>();
    form->dictionary = dictionary;
    form->storedChunks = storedChunksOf(sources.data, header, tables, step.archive);
    step.huffman = std::move(form);
  }
  return step;
}
