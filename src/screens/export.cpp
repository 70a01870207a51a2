#include "screens/export.h"

#include <algorithm>
#include <functional>
#include <optional>
#include <vector>

#include "app/errors.h"
#include "app/file_access.h"
#include "console/dialogs.h"
#include "archive/game_table.h"
#include "audio/song_render.h"
#include "exchange/entry_recording.h"
#include "exchange/sbi_file.h"
#include "exchange/exchange_formats.h"
#include "exchange/list_more.h"
#include "platform/file_set.h"
#include "platform/files.h"

namespace {

// basePath is used as given, with the file's extension appended; false when
// the file could not be written (a message naming it has been shown).
bool writeExported(Workspace& ws, int index, ExportFormat format, const ExportSettings& settings,
                   const std::string& basePath) {
  const std::optional<ExportedFile> exported = exportedFile(ws.archive, index, format, settings);
  if (!exported) {
    ws.notice = "Entry" + numberText(index) + " holds nothing to export; no file was written.";
    return true;
  }
  const std::string path = basePath + exported->extension;
  if (!writeWholeFile(ws.console, path, exported->content)) return false;
  ws.notice = "Wrote " + path + ".";
  return true;
}

const char kSongTooLong[] = "The song lasts more than 20 minutes: it was not recorded.";

// basePath as for writeExported; false when the file could not be written.
bool writeRecording(Workspace& ws, int index, const std::string& basePath) {
  const Result<Bytes, RecordingFault> wav = entryRecording(ws.archive, index, ws.file.soundForm, ws.file.songTempo);
  if (!wav) {
    if (wav.error() == RecordingFault::TooLong) showNotice(ws.console, kSongTooLong);
    return true;
  }
  if (!writeWholeFile(ws.console, basePath + ".WAV", wav.value())) return false;
  ws.notice = "Wrote " + basePath + ".WAV.";
  return true;
}

// Every sound and song as heard, RECnnn.WAV in the export folder, beside
// any export for the rebuild. False when a file could not be written (add
// has said so).
bool recordAll(Workspace& ws, const std::string& exportFolder,
               const std::function<bool(const std::string&, const Bytes&)>& add) {
  // Rendered on every core at once; written in the order of the entries.
  const std::vector<Result<Bytes, RecordingFault>> all =
      allEntryRecordings(ws.archive, ws.file.soundForm, ws.file.songTempo);
  for (size_t i = 0; i < all.size(); ++i) {
    const Result<Bytes, RecordingFault>& wav = all[i];
    if (!wav) {
      if (wav.error() == RecordingFault::TooLong) showNotice(ws.console, kSongTooLong);
      continue;
    }
    if (!add(exportFolder + "\\" + recordingBaseName(static_cast<int>(i)) + ".WAV", wav.value())) return false;
  }
  return true;
}

bool writeExportFolder(Workspace& ws, const std::string& exportFolder, const ExportSettings& settings,
                       bool recordings);

bool exportAll(Workspace& ws) {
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
    return false;
  }
  // Messages of a failed write start on a row of their own.
  printText(ws.console, "\n");
  ExportSettings settings = exportSettingsOf(ws.file, format);
  settings.fileName = ws.file.target;

  // The export folder sits beside the loaded file, named after it.
  const std::string exportFolder = ws.file.folder + dropLast(ws.file.target, 4);
  const bool existed = fileStatus(exportFolder).kind == FileKind::Folder;
  if (const Result<void, FileError> made = makeFolder(exportFolder); !made) {
    showNotice(ws.console, "Could not create the export folder " + exportFolder + causeOf(made.error()) +
                               " (nothing was exported).");
    return false;
  }
  if (existed) recoverFolderChanges(ws.console, exportFolder + "\\");
  if (writeExportFolder(ws, exportFolder, settings, recordings)) return true;
  // A folder this export created goes again with the export; one that was
  // there stays as it was.
  if (!existed) removeEmptyFolder(exportFolder);
  return false;
}

// Writes the export into its folder as one change; false when nothing was
// changed (the message has been shown) or the export is incomplete.
bool writeExportFolder(Workspace& ws, const std::string& exportFolder, const ExportSettings& settings,
                       bool recordings) {
  // Everything is written beside its target first and put in place at the
  // end, LIST.TXT last: a failure on the way leaves the folder as it was.
  FileSet files(FileSetKind::Export, ws.file.target, Durability::Deferred);
  std::vector<std::string> paths;
  const auto add = [&](const std::string& path, const Bytes& content) {
    paths.push_back(path);
    const Result<void, FileError> added = files.add(path, content);
    if (!added)
      showNotice(ws.console, "Could not write " + path + causeOf(added.error()) + " (nothing was changed).");
    return added.ok();
  };
  if (recordings) {
    if (!recordAll(ws, exportFolder, add)) return false;
  } else {
    const ExportListing listing = planExport(ws.archive, settings);
    for (const ExportItem& item : listing.items) {
      const std::optional<ExportedFile> exported = exportedFile(ws.archive, item.index, item.format, settings);
      if (exported && !add(exportFolder + "\\" + item.baseName + exported->extension, exported->content)) return false;
    }
    if (!add(exportFolder + "\\LIST.DAT", listing.listDat) ||
        !add(exportFolder + "\\" + kListMoreName, listing.listMore) ||
        !add(exportFolder + "\\LIST.TXT", listing.listText))
      return false;
  }
  if (const Result<void, FileSetFailure> placed = files.commit(); !placed) {
    const FileSetFailure& f = placed.error();
    const std::string path =
        f.record ? recordPathBeside(paths.front()) : paths[std::min(f.index, paths.size() - 1)];
    showNotice(ws.console, f.incomplete ? "Could not replace " + path + causeOf(f.error) + "; the export is incomplete."
                                        : "Could not write " + path + causeOf(f.error) + " (nothing was changed).");
    return false;
  }
  // LIST.DAT and LISTMORE.DAT go with LIST.TXT and are not counted.
  const size_t written = recordings ? paths.size() : paths.size() - 2;
  ws.notice = "Exported " + std::to_string(written) + (written == 1 ? " file" : " files") + " into " +
              ws.file.shownFolder + dropLast(ws.file.target, 4) + (recordings ? "." : " (LIST.TXT lists them).");
  return true;
}

}  // namespace

bool exportSounds(Workspace& ws, ExportMode mode) {
  if (mode == ExportMode::AskAll) return exportAll(ws);
  const char* word = mode == ExportMode::BitmapFile      ? "bitmap"
                     : mode == ExportMode::RawFile       ? "data"
                     : mode == ExportMode::WaveFile      ? "wav"
                     : mode == ExportMode::RecordingFile ? "recording"
                                                         : "IMF song";
  // The typed name is the user's own: used as typed, relative to the
  // working directory, with the extension always appended.
  const std::optional<std::string> typed = askLine(ws.console, std::string("Save sound file ") + word + " as:", false);
  if (!typed || typed->empty()) return false;
  const std::string& basePath = *typed;
  if (mode == ExportMode::RecordingFile) return writeRecording(ws, ws.selection.selectedRow, basePath);
  const ExportFormat format = mode == ExportMode::BitmapFile ? ExportFormat::Bitmap
                              : mode == ExportMode::WaveFile ? ExportFormat::Wave
                                                             : ExportFormat::Raw;
  return writeExported(ws, ws.selection.selectedRow, format, exportSettingsOf(ws.file, format), basePath);
}

namespace {

const char* captureWord(CaptureFormat format) { return format == CaptureFormat::Vgm ? "VGM file" : "DRO capture"; }

// Writes the capture under a typed name with the format's extension appended.
void writeCaptureFile(Workspace& ws, const OplWrites& writes, CaptureFormat format, const std::string& track) {
  const std::optional<std::string> typed =
      askLine(ws.console, std::string("Save ") + captureWord(format) + " as:", false);
  if (!typed || typed->empty()) return;
  const Result<Bytes, std::string> file = captureFile(writes, format, track, gameRow(ws.file.gameIndex).name);
  if (!file) {
    showNotice(ws.console, file.error());
    return;
  }
  writeWholeFile(ws.console, *typed + captureExtension(format), file.value());
}

std::string shownName(const Workspace& ws, int index) {
  const Bytes text = shownEntryName(ws.gameNames, index, ws.archive).text;
  return text.substr(0, text.find('\0'));
}

}  // namespace

void exportCaptureOrInstrument(Workspace& ws) {
  const int row = ws.selection.selectedRow;
  const SoundKind kind = exportKindOf(ws.archive, row, ws.file.soundForm);
  if (kind != SoundKind::AdLib && kind != SoundKind::ImfSong) return;
  const std::optional<OplWrites> writes = entryWrites(ws.archive, row, ws.file.soundForm, ws.file.songTempo);
  if (!writes) return;
  const bool adLib = kind == SoundKind::AdLib;
  printText(ws.console, adLib ? "Export AdLib sound as (D)RO capture, (V)GM file or its (I)nstrument as SBI?"
                              : "Export song as (D)RO capture or (V)GM file?");
  readKey(ws);
  printText(ws.console, "\n");
  const std::string key = upperCase(ws.lastKey);
  if (key == "D" || key == "V") {
    const std::string track =
        adLib ? shownName(ws, row) : songTrackName(ws.archive.entries[row].data, shownName(ws, row));
    writeCaptureFile(ws, *writes, key == "D" ? CaptureFormat::Dro : CaptureFormat::Vgm, track);
  } else if (key == "I" && adLib) {
    const std::optional<std::string> typed = askLine(ws.console, "Save SBI instrument as:", false);
    if (!typed || typed->empty()) return;
    writeWholeFile(ws.console, *typed + ".SBI", writeSbiFile(ws.archive.entries[row].instrument, shownName(ws, row)));
  }
}

void exportSongCapture(Workspace& ws, const Bytes& songData, CaptureFormat format, bool loneSong) {
  const std::optional<OplWrites> writes = songWrites(songData, ws.file.songTempo);
  const std::string fallback = loneSong ? ws.file.shownName : shownName(ws, ws.selection.selectedRow);
  if (writes) writeCaptureFile(ws, *writes, format, songTrackName(songData, fallback));
}
