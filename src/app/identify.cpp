#include "app/identify.h"

#include "app/errors.h"
#include "app/file_access.h"
#include "app/game_table.h"
#include "app/workspace.h"
#include "archive/audio_formats.h"
#include "console/dialogs.h"
#include "platform/files.h"

void identifyGame(Workspace& ws) {
  const Bytes& f = ws.file.fileBytes;
  const size_t n = f.size();
  bool fromTrailer = false;
  if (n >= 6 && f.compare(n - 4, 4, "MoZa") == 0) {
    ws.file.archiveType = archiveTypeOfByte(byteAt(f, n - 5));
    ws.file.gameIndex = byteAt(f, n - 6);
    fromTrailer = true;
  }
  if (!fromTrailer) {
    const std::string letters = lastChars(ws.file.extension, 3);
    const size_t at = letters.empty() ? std::string::npos : std::string(kGameExtensions).find(letters);
    const size_t p = at == std::string::npos ? 0 : at + 1;
    ws.file.gameIndex = static_cast<int16_t>((p + 2) / 3);
    if (ws.file.gameIndex == 8 && containsText(ws.file.target, "AUDIO"))
      ws.file.gameIndex = fileExists(ws.file.folder + "DAVEGAME.EXE") ? 38 : 37;
    if (ws.file.gameIndex != 0) ws.file.archiveType = gameRow(ws.file.gameIndex).archiveType;
  }
  if (ws.file.gameIndex == 0) {
    if (n >= 4 && (f.compare(0, 4, Bytes("SND\0", 4)) == 0 || f.compare(0, 4, Bytes("SPK\0", 4)) == 0))
      ws.file.archiveType = ArchiveType::Snd;
    if (n >= 2 && byteAt(f, n - 2) == 0xFF && byteAt(f, n - 1) == 0xFF && ws.file.archiveType < ArchiveType::Snd)
      ws.file.archiveType = ArchiveType::EndsFFFF;
    if (ws.file.archiveType == ArchiveType::Unknown) {
      const int64_t first = readS32(f, 0);
      ws.file.archiveType = first + 100 > static_cast<int64_t>(n) ? ArchiveType::ShortData : ArchiveType::AudioPlain;
      ws.file.gameIndex = 34;
    } else {
      ws.file.gameIndex = 1;
    }
  }
  ws.file.exeName = std::string(gameRow(ws.file.gameIndex).name) + ".EXE";
  if (ws.file.archiveType > ArchiveType::Unsupported) ws.file.gameIndex = -1;
}

void identify(Workspace& ws) {
  identifyGame(ws);
  switch (ws.file.archiveType) {
    case ArchiveType::Snd: loadSndFile(ws); break;
    case ArchiveType::AudioPlain:
    case ArchiveType::AudioHuffman:
    case ArchiveType::AudioPassThrough: loadAudioArchive(ws); break;
    case ArchiveType::Unsupported:
      askLine(ws.console, "Not supported yet!", false);
      exitProgram();
    default: break;
  }
}
