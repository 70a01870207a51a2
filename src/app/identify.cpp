#include "app/identify.h"

#include "app/errors.h"
#include "app/load_archive.h"
#include "archive/game_table.h"
#include "archive/identify.h"
#include "console/dialogs.h"
#include "platform/files.h"

FilesBeside filesBeside(const OpenedFile& file) { return filesBeside(file.folder, file.extension); }

void identifyGame(OpenedFile& file) {
  adoptIdentity(file, identifyGame(file.fileBytes, file.target, file.extension, filesBeside(file)));
}

void identify(Workspace& ws) {
  identifyGame(ws.file);
  switch (ws.file.archiveType) {
    case ArchiveType::Snd: loadSndFile(ws.console, ws.file, ws.archive); break;
    case ArchiveType::AudioPlain:
    case ArchiveType::AudioHuffman:
    case ArchiveType::AudioPassThrough: loadAudioArchive(ws.console, ws.file, ws.archive); break;
    case ArchiveType::Unsupported:
      acknowledge(ws.console, "Not supported yet!");
      exitProgram();
    default: break;
  }
  // Before any edit: the tables name archives of the game's exact shape only.
  ws.gameNames = findGameSoundNames(ws.file.gameIndex, ws.file.extension, ws.archive);
}
