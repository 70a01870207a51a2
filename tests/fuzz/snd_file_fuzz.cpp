// The Keen 1-3 sound file reader and the word/byte conversions on any bytes.
#include <cstddef>
#include <cstdint>

#include "archive/audio_formats.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const Bytes file(reinterpret_cast<const char*>(data), size);
  static SoundArchive archive;
  archive = SoundArchive{};
  const int count = parseSndFile(file, archive);
  if (count >= 0 && count <= kMaxEntries)
    for (int i = 0; i < archive.entryCount; ++i) pcBytesToWords(pcWordsToBytes(archive.entries[i].data));
  return 0;
}
