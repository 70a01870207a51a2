#include "archive/identify.h"

#include "archive/game_table.h"
#include "platform/files.h"

GameIdentity identifyGame(const Bytes& f, const std::string& target, const std::string& extension,
                          bool daveGameBeside) {
  GameIdentity id;
  const size_t n = f.size();
  bool fromTrailer = false;
  if (n >= 6 && f.compare(n - 4, 4, "MoZa") == 0) {
    id.archiveType = archiveTypeOfByte(byteAt(f, n - 5));
    id.gameIndex = byteAt(f, n - 6);
    fromTrailer = true;
  }
  if (!fromTrailer) {
    const std::string letters = lastChars(extension, 3);
    const size_t at = letters.empty() ? std::string::npos : std::string(kGameExtensions).find(letters);
    const size_t p = at == std::string::npos ? 0 : at + 1;
    id.gameIndex = static_cast<int16_t>((p + 2) / 3);
    if (id.gameIndex == 8 && containsText(target, "AUDIO")) id.gameIndex = daveGameBeside ? 38 : 37;
    if (id.gameIndex != 0) id.archiveType = gameRow(id.gameIndex).archiveType;
  }
  if (id.gameIndex == 0) {
    if (n >= 4 && (f.compare(0, 4, Bytes("SND\0", 4)) == 0 || f.compare(0, 4, Bytes("SPK\0", 4)) == 0))
      id.archiveType = ArchiveType::Snd;
    if (n >= 2 && byteAt(f, n - 2) == 0xFF && byteAt(f, n - 1) == 0xFF && id.archiveType < ArchiveType::Snd)
      id.archiveType = ArchiveType::EndsFFFF;
    if (id.archiveType == ArchiveType::Unknown) {
      const int64_t first = readS32(f, 0);
      id.archiveType = first + 100 > static_cast<int64_t>(n) ? ArchiveType::ShortData : ArchiveType::AudioPlain;
      id.gameIndex = 34;
    } else {
      id.gameIndex = 1;
    }
  }
  id.exeName = std::string(gameRow(id.gameIndex).name) + ".EXE";
  if (id.archiveType > ArchiveType::Unsupported) id.gameIndex = -1;
  return id;
}

std::string dataFileOf(const std::string& folder, const std::string& target, const std::string& extension) {
  if (!containsText(target, "AUDIODCT") && !containsText(target, "AUDIOHED")) return target;
  if (fileExists(folder + "AUDIO" + extension)) return "AUDIO" + extension;
  return "AUDIOT" + extension;
}
