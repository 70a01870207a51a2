#include "app/identify.h"

#include "app/errors.h"
#include "app/load_archive.h"
#include "archive/game_table.h"
#include "archive/identify.h"
#include "console/dialogs.h"
#include "platform/files.h"

void identifyGame(OpenedFile& file) {
  const GameIdentity id =
      identifyGame(file.fileBytes, file.target, file.extension, fileExists(file.folder + "DAVEGAME.EXE"));
  file.gameIndex = id.gameIndex;
  file.archiveType = id.archiveType;
  file.exeName = id.exeName;
  file.songTempo = songTempoFor(file.gameIndex);
}

void identify(Workspace& ws) {
  identifyGame(ws.file);
  switch (ws.file.archiveType) {
    case ArchiveType::Snd: loadSndFile(ws.console, ws.file, ws.archive); break;
    case ArchiveType::AudioPlain:
    case ArchiveType::AudioHuffman:
    case ArchiveType::AudioPassThrough: loadAudioArchive(ws.console, ws.file, ws.archive); break;
    case ArchiveType::Unsupported:
      askLine(ws.console, "Not supported yet!", false);
      exitProgram();
    default: break;
  }
}
