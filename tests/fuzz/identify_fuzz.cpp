// Identification of an opened file: the trailer, the extension's row, the
// AUDIOT data under a Keen 1-3 extension, an SND bank and a song by its
// content, and what opening the file runs. The input is
//   u8 what lies beside (bit 0 DAVEGAME.EXE, bit 1 an AUDIOHED, bit 2 the
//   header was read), u8 how far the header's end falls short of the
//   content's length, u8 length of the name, the name, then the content.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "archive/audio_formats.h"
#include "archive/identify.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const Bytes in(reinterpret_cast<const char*>(data), size);
  const uint8_t flags = byteAt(in, 0);
  const std::string target = sliceBytes(in, 3, byteAt(in, 2));
  const Bytes content = sliceFrom(in, 3 + static_cast<int64_t>(target.size()));
  FilesBeside beside;
  beside.daveGame = (flags & 1) != 0;
  beside.audioHeader = (flags & 2) != 0;
  if (flags & 4) beside.audioHeaderEnd = static_cast<int64_t>(content.size()) - byteAt(in, 1);
  const std::string extension = lastChars(target, 4);

  const GameIdentity id = identifyGame(content, target, extension, beside);
  SoundFileIdentity file;
  file.extension = extension;
  adoptIdentity(file, id);
  if (id.fromTrailer != endsWith(content, "MoZa") && content.size() >= 6) std::abort();
  const FileRun run = fileRunOf(target, extension, content, beside);
  isAudioDataName(target, extension);
  if (run == FileRun::SoundFile && id.archiveType == ArchiveType::Snd && isSndBank(content)) {
    static SoundArchive archive;
    archive = SoundArchive{};
    parseSndFile(content, archive);
  }
  return 0;
}
