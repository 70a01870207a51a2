// The AUDIOT reader with any header, dictionary and data file (and the
// saves, compressed as it was loaded among them), and the
// header and dictionary searches of a game executable. The input is split by
// its first two bytes: header length (in 4-byte groups) and a selector of the
// chunk storage; the first 1020 bytes after the header are the dictionary.
#include <cstddef>
#include <cstdint>

#include "archive/audio_formats.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const Bytes in(reinterpret_cast<const char*>(data), size);
  const size_t headerLength = 4 * static_cast<size_t>(byteAt(in, 0));
  const ArchiveType type = archiveTypeOfByte(static_cast<uint8_t>(2 + byteAt(in, 1) % 3));
  const Bytes header = sliceBytes(in, 2, static_cast<int64_t>(headerLength));
  const Bytes dictionary = sliceBytes(in, 2 + static_cast<int64_t>(headerLength), 1020);
  const Bytes file = sliceFrom(in, 2 + static_cast<int64_t>(headerLength) + 1020);
  const AudioArchiveCounts counts = countAudioChunks(header);
  if (header.size() % 4 == 0 && counts.entryCount >= 0 && counts.entryCount <= kMaxEntries) {
    static SoundArchive archive;
    archive = SoundArchive{};
    const HuffmanTables tables = loadHuffmanTables(dictionary);
    parseAudioArchive(file, header, type, tables, archive);
    buildAudioSave(archive, type == ArchiveType::AudioHuffman ? ArchiveType::AudioPassThrough : type, 4);
    if (type == ArchiveType::AudioHuffman) {
      HuffmanForm form;
      form.dictionary = dictionary;
      form.storedChunks = storedChunksOf(file, header, tables, archive);
      (void)buildCompressedAudioSave(archive, form, 4);
    }
  }
  // The same bytes read as a game executable.
  (void)findHeaderInExecutable(in, file.size());
  findDictionaryInExecutable(in, 4);
  findDictionaryInExecutable(in, 7);
  return 0;
}
