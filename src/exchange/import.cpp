#include "exchange/import.h"

#include "app/errors.h"
#include "app/file_access.h"
#include "app/workspace.h"
#include "console/dialogs.h"
#include "exchange/exchange_formats.h"

namespace {

void raiseFault(Workspace& ws, const ImportSource& source, const ImportOutcome& outcome) {
  switch (outcome.fault) {
    case ImportFault::None: return;
    case ImportFault::UnknownKind:
      printText(ws.console, "File is unknown sound type!" + numberText(outcome.kind) + " :" + source.name + "\n");
      readKey(ws);
      exitProgram();
    case ImportFault::NotOurWave: reportError(ws, ws.folder + source.name, ErrorCode::NotOurWave);
    case ImportFault::NotMonochrome: reportError(ws, source.name, ErrorCode::BitmapNotMonochrome);
    case ImportFault::NotSoundHeight: reportError(ws, source.name, ErrorCode::BitmapNotSoundHeight);
    case ImportFault::TooWide:
      reportProblem(ws, source.name,
                    "Bitmap is" + numberText(readU32(source.file, 18)) +
                        " pixels wide, more than the file holds. Please save it again.\n");
  }
}

}  // namespace

void importRawSound(Workspace& ws, const ImportSource& source, SoundEntry& to) {
  raiseFault(ws, source, readRawSound(source.file, ws.soundForm, source.section, to));
}

void importWave(Workspace& ws, const ImportSource& source, SoundEntry& to) {
  raiseFault(ws, source, readSoundWave(source.file, ws.soundForm, source.section, to));
}

void importBitmap(Workspace& ws, const ImportSource& source, SoundEntry& to) {
  raiseFault(ws, source, readSoundBitmap(source.file, ws.soundForm, to));
}

void importSound(Workspace& ws) {
  ImportSource source;
  source.name = askLine(ws.console, "Sound file to import data from: ", true);
  if (!containsText(source.name, ".")) source.name += ws.extension;
  const std::string path = ws.folder + source.name;
  if (!fileExists(ws, path, false)) {
    printText(ws.console, "\nError with " + path + "\nFile does not exist! Possibly you mistyped the filename?\n");
    readKey(ws);
    return;
  }
  source.file = readWholeFile(ws, path);
  source.section = ListSection::AdLib;
  const std::string suffix = upperCase(lastChars(source.name, 3));
  if (suffix == "IMF") {
    ws.songClip = source.file;
    return;
  }
  SoundEntry clip;
  clip.data = ws.soundClip;
  clip.priority = ws.priorityClip;
  clip.name = ws.nameClip;
  clip.instrument = ws.instrumentClip;
  if (suffix == "BMP") {
    importBitmap(ws, source, clip);
  } else if (suffix == "WAV") {
    importWave(ws, source, clip);
  } else {
    importRawSound(ws, source, clip);
  }
  ws.soundClip = clip.data;
  ws.priorityClip = clip.priority;
  ws.nameClip = clip.name;
  ws.instrumentClip = clip.instrument;
}
