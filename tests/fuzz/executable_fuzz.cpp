// A game executable as the program reads it: unpacked when LZEXE packed, its
// Keen 1-3 SND data cut out, and its audio header and dictionary found for
// the AUDIOT data beside it. The input is
//   u8 game row, u32 length of the data file (little-endian), the data file,
//   then the executable.
#include <cstddef>
#include <cstdint>

#include "archive/audio_formats.h"
#include "archive/game_table.h"
#include "exe/executable_image.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const Bytes in(reinterpret_cast<const char*>(data), size);
  const int gameIndex = byteAt(in, 0) % kGameRows;
  const uint32_t dataLength = readU32(in, 1);
  const Bytes audio = sliceBytes(in, 5, dataLength);
  const Bytes file = sliceFrom(in, 5 + static_cast<int64_t>(audio.size()));
  const Result<ExecutableImage, ExecutableFault> image = readableExecutable(file);
  if (!image) return 0;
  const Bytes& exe = image.value().bytes;

  const Result<Bytes, ErrorCode> sounds = cutSndData(exe);
  if (sounds) {
    static SoundArchive archive;
    archive = SoundArchive{};
    parseSndFile(sounds.value(), archive);
  }

  AudioSources sources;
  sources.data = audio;
  sources.gameIndex = gameIndex;
  sources.dictionary.lookedFor = true;
  sources.header.lookedFor = true;
  sources.executable = exe;
  const AudioLoadStep step = assembleAudioArchive(sources);
  if (!step.wanted && !step.fault)
    buildAudioSave(step.archive,
                   step.archiveType == ArchiveType::AudioHuffman ? ArchiveType::AudioPassThrough : step.archiveType,
                   gameIndex);
  return 0;
}
