#include "screens/export.h"

#include "app/errors.h"
#include "app/file_access.h"
#include "console/dialogs.h"
#include "archive/game_table.h"
#include "exchange/entry_recording.h"
#include "exchange/exchange_formats.h"
#include "exchange/list_more.h"
#include "platform/files.h"

namespace {

ExportSettings settingsOf(const OpenedFile& file, ExportFormat format) {
  ExportSettings settings;
  settings.format = format;
  settings.extension = file.extension;
  settings.gameIndex = file.gameIndex;
  settings.archiveType = file.archiveType;
  settings.soundForm = file.soundForm;
  settings.listWord = file.listWord;
  settings.songExtension = songFileExtension(file.songTempo);
  return settings;
}

// basePath is used as given, with the file's extension appended; false when
// the file could not be written (a message naming it has been shown).
bool writeExported(Console& console, const SoundArchive& archive, int index, ExportFormat format,
                   const ExportSettings& settings, const std::string& basePath) {
  const std::optional<ExportedFile> exported = exportedFile(archive, index, format, settings);
  if (!exported) return true;
  return writeWholeFile(console, basePath + exported->extension, exported->content);
}

const char kSongTooLong[] = "The song lasts more than 20 minutes: it was not recorded.";

// basePath as for writeExported; false when the file could not be written.
bool writeRecording(Workspace& ws, int index, const std::string& basePath) {
  const Result<Bytes, RecordingFault> wav = entryRecording(ws.archive, index, ws.file.soundForm, ws.file.songTempo);
  if (!wav) {
    if (wav.error() == RecordingFault::TooLong) showNotice(ws.console, kSongTooLong);
    return true;
  }
  return writeWholeFile(ws.console, basePath + ".WAV", wav.value());
}

// Every sound and song as heard, RECnnn.WAV in the export folder, beside
// any export for the rebuild.
void recordAll(Workspace& ws, const std::string& exportFolder) {
  for (int i = 0; i <= lastRecordedIndex(ws.archive); ++i)
    if (!writeRecording(ws, i, exportFolder + "\\" + recordingBaseName(i))) return;
}

void exportAll(Workspace& ws) {
  printText(ws.console, "Export sounds as (B)itmap (R)aw data (W)ave file, or as (L)istening recordings?");
  readKey(ws);
  const std::string key = upperCase(ws.lastKey);
  ExportFormat format = ExportFormat::Raw;
  bool recordings = false;
  if (key == "L") {
    recordings = true;
  } else if (key == "B") {
    format = ExportFormat::Bitmap;
  } else if (key == "R") {
    format = ExportFormat::Raw;
  } else if (key == "W") {
    format = ExportFormat::Wave;
  } else {
    return;
  }
  // Messages of a failed write start on a row of their own.
  printText(ws.console, "\n");
  const ExportSettings settings = settingsOf(ws.file, format);

  // The export folder sits beside the loaded file, named after it.
  const std::string exportFolder = ws.file.folder + dropLast(ws.file.target, 4);
  if (!makeFolder(exportFolder)) {
    showNotice(ws.console, "Could not create the export folder " + exportFolder + " (nothing was exported).");
    return;
  }
  if (recordings) {
    recordAll(ws, exportFolder);
    ws.selection.selectedRow = 0;
    return;
  }
  const ExportListing listing = planExport(ws.archive, settings);
  // Any failure stops the export at once; writeWholeFile has named the file.
  if (!writeWholeFile(ws.console, exportFolder + "\\LIST.TXT", listing.listText)) return;
  if (!writeWholeFile(ws.console, exportFolder + "\\LIST.DAT", listing.listDat)) return;
  if (!writeWholeFile(ws.console, exportFolder + "\\" + kListMoreName, listing.listMore)) return;
  for (const ExportItem& item : listing.items)
    if (!writeExported(ws.console, ws.archive, item.index, item.format, settings,
                       exportFolder + "\\" + item.baseName))
      return;
  ws.selection.selectedRow = 0;
}

}  // namespace

void exportSounds(Workspace& ws, ExportMode mode) {
  if (mode == ExportMode::AskAll) {
    exportAll(ws);
    return;
  }
  const char* word = mode == ExportMode::BitmapFile      ? "bitmap"
                     : mode == ExportMode::RawFile       ? "data"
                     : mode == ExportMode::WaveFile      ? "wav"
                     : mode == ExportMode::RecordingFile ? "recording"
                                                         : "IMF song";
  // The typed name is the user's own: used as typed, relative to the
  // working directory, with the extension always appended.
  const std::string basePath = askLine(ws.console, std::string("Save sound file ") + word + " as:", false);
  if (basePath.empty()) return;
  if (mode == ExportMode::RecordingFile) {
    writeRecording(ws, ws.selection.selectedRow, basePath);
    return;
  }
  const ExportFormat format = mode == ExportMode::BitmapFile ? ExportFormat::Bitmap
                              : mode == ExportMode::WaveFile ? ExportFormat::Wave
                                                             : ExportFormat::Raw;
  writeExported(ws.console, ws.archive, ws.selection.selectedRow, format, settingsOf(ws.file, format), basePath);
}
