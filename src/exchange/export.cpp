#include "exchange/export.h"

#include <algorithm>

#include "app/errors.h"
#include "app/file_access.h"
#include "app/workspace.h"
#include "console/dialogs.h"
#include "exchange/exchange_formats.h"
#include "platform/files.h"

namespace {

bool validIndex(int index) { return index >= 0 && index <= kMaxEntries; }

const SoundEntry& entryAt(const Workspace& ws, int index) { return ws.archive.entries[static_cast<size_t>(index)]; }

bool writeOne(Workspace& ws, ExportFormat format, int index, const std::string& basePath) {
  switch (format) {
    case ExportFormat::Bitmap: return writeBitmapFile(ws, index, basePath);
    case ExportFormat::Wave: return writeWaveFile(ws, index, basePath);
    case ExportFormat::Raw: break;
  }
  return writeRawSoundFile(ws, index, basePath);
}

void exportAll(Workspace& ws) {
  printText(ws.console, "Export sounds as (B)itmap (R)aw data or (W)ave file?");
  readKey(ws);
  const std::string key = upperCase(ws.lastKey);
  ExportSettings settings;
  if (key == "B") {
    settings.format = ExportFormat::Bitmap;
  } else if (key == "R") {
    settings.format = ExportFormat::Raw;
  } else if (key == "W") {
    settings.format = ExportFormat::Wave;
  } else {
    return;
  }
  // Messages of a failed write start on a row of their own.
  printText(ws.console, "\n");
  settings.extension = ws.file.extension;
  settings.gameIndex = ws.file.gameIndex;
  settings.archiveType = ws.file.archiveType;
  settings.soundForm = ws.file.soundForm;
  settings.listWord = ws.file.listWord;

  // The export folder sits beside the loaded file, named after it.
  const std::string exportFolder = ws.file.folder + dropLast(ws.file.target, 4);
  if (!makeFolder(exportFolder)) {
    showNotice(ws.console, "Could not create the export folder " + exportFolder + " (nothing was exported).");
    return;
  }
  const ExportListing listing = planExport(ws.archive, settings);
  // Any failure stops the export at once; writeWholeFile has named the file.
  if (!writeWholeFile(ws.console, exportFolder + "\\LIST.TXT", listing.listText)) return;
  if (!writeWholeFile(ws.console, exportFolder + "\\LIST.DAT", listing.listDat)) return;
  for (const ExportItem& item : listing.items)
    if (!writeOne(ws, item.format, item.index, exportFolder + "\\" + item.baseName)) return;
  ws.selection.selectedRow = 0;
}

}  // namespace

bool writeBitmapFile(Workspace& ws, int index, const std::string& basePath) {
  if (!validIndex(index)) return true;
  return writeWholeFile(ws.console, basePath + ".BMP", buildSoundBitmap(byteFormOf(entryAt(ws, index).data, ws.file.soundForm)));
}

bool writeRawSoundFile(Workspace& ws, int index, const std::string& basePath) {
  if (!validIndex(index)) return true;
  const std::string path = basePath + (index < ws.archive.firstSong ? ws.file.extension : std::string(".IMF"));
  return writeWholeFile(ws.console, path, buildRawSoundFile(ws.archive, index, ws.file.archiveType, ws.file.soundForm));
}

bool writeWaveFile(Workspace& ws, int index, const std::string& basePath) {
  if (!validIndex(index)) return true;
  const Bytes record = buildRawSoundFile(ws.archive, index, ws.file.archiveType, ws.file.soundForm);
  const Bytes byteForm = byteFormOf(entryAt(ws, index).data, ws.file.soundForm);
  return writeWholeFile(ws.console, basePath + ".WAV", buildSoundWave(byteForm, record));
}

void exportSounds(Workspace& ws, ExportMode mode) {
  if (mode == ExportMode::AskAll) {
    exportAll(ws);
    return;
  }
  const char* word = mode == ExportMode::BitmapFile ? "bitmap"
                     : mode == ExportMode::RawFile  ? "data"
                     : mode == ExportMode::WaveFile ? "wav"
                                                    : "IMF song";
  // The typed name is the user's own: used as typed, relative to the
  // working directory, with the extension always appended.
  const std::string basePath = askLine(ws.console, std::string("Save sound file ") + word + " as:", false);
  if (basePath.empty()) return;
  const int index = ws.selection.selectedRow;
  switch (mode) {
    case ExportMode::BitmapFile: writeBitmapFile(ws, index, basePath); break;
    case ExportMode::WaveFile: writeWaveFile(ws, index, basePath); break;
    default: writeRawSoundFile(ws, index, basePath); break;
  }
}
