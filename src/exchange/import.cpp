#include "exchange/import.h"

#include "app/errors.h"
#include "app/file_access.h"
#include "app/workspace.h"
#include "console/dialogs.h"
#include "exchange/exchange_formats.h"
#include "platform/files.h"

namespace {

void raiseFault(Workspace& ws, const ImportSource& source, const ImportOutcome& outcome) {
  switch (outcome.fault) {
    case ImportFault::None: return;
    case ImportFault::UnknownKind:
      printText(ws.console, "File is unknown sound type!" + numberText(outcome.kind) + " :" + source.name + "\n");
      readKey(ws);
      exitProgram();
    case ImportFault::NotOurWave: reportError(ws.console, ws.file.folder + source.name, ErrorCode::NotOurWave);
    case ImportFault::NotMonochrome: reportError(ws.console, source.name, ErrorCode::BitmapNotMonochrome);
    case ImportFault::NotSoundHeight: reportError(ws.console, source.name, ErrorCode::BitmapNotSoundHeight);
    case ImportFault::TooWide:
      reportProblem(ws.console, source.name,
                    "Bitmap is" + numberText(readU32(source.file, 18)) +
                        " pixels wide, more than the file holds. Please save it again.\n");
  }
}

}  // namespace

void importRawSound(Workspace& ws, const ImportSource& source, SoundEntry& to) {
  raiseFault(ws, source, readRawSound(source.file, ws.file.soundForm, source.section, to));
}

void importWave(Workspace& ws, const ImportSource& source, SoundEntry& to) {
  raiseFault(ws, source, readSoundWave(source.file, ws.file.soundForm, source.section, to));
}

void importBitmap(Workspace& ws, const ImportSource& source, SoundEntry& to) {
  raiseFault(ws, source, readSoundBitmap(source.file, ws.file.soundForm, to));
}

void importSound(Workspace& ws) {
  ImportSource source;
  source.name = askLine(ws.console, "Sound file to import data from: ", true);
  if (!containsText(source.name, ".")) source.name += ws.file.extension;
  const std::string path = ws.file.folder + source.name;
  if (!fileExists(path)) {
    printText(ws.console, "\nError with " + path + "\nFile does not exist! Possibly you mistyped the filename?\n");
    readKey(ws);
    return;
  }
  source.file = readWholeFile(ws.console, path);
  source.section = ListSection::AdLib;
  const std::string suffix = upperCase(lastChars(source.name, 3));
  if (suffix == "IMF") {
    ws.clips.songClip = source.file;
    return;
  }
  SoundEntry clip;
  clip.data = ws.clips.soundClip;
  clip.priority = ws.clips.priorityClip;
  clip.name = ws.clips.nameClip;
  clip.instrument = ws.clips.instrumentClip;
  if (suffix == "BMP") {
    importBitmap(ws, source, clip);
  } else if (suffix == "WAV") {
    importWave(ws, source, clip);
  } else {
    importRawSound(ws, source, clip);
  }
  ws.clips.soundClip = clip.data;
  ws.clips.priorityClip = clip.priority;
  ws.clips.nameClip = clip.name;
  ws.clips.instrumentClip = clip.instrument;
}
