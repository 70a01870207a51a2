#include "screens/rebuild.h"

#include <algorithm>
#include <optional>

#include "app/errors.h"
#include "app/file_access.h"
#include "app/load_archive.h"
#include "app/save_archive.h"
#include "archive/game_table.h"
#include "console/dialogs.h"
#include "exchange/exchange_formats.h"
#include "exchange/list_rebuild.h"
#include "platform/files.h"
#include "screens/import.h"

namespace {

[[noreturn]] void reportRebuildFault(Console& console, const std::string& folder, const std::string& listPath,
                                     const RebuildFault& fault) {
  switch (fault.kind) {
    case RebuildFault::Kind::EntryOutOfRange:
      reportProblem(console, listPath,
                    "The list names entry" + numberText(static_cast<long long>(std::clamp(fault.index, -1e9, 1e9))) +
                        "; entries run from 0 to" + numberText(kMaxEntries - 1) + ". Nothing was saved.\n");
    case RebuildFault::Kind::NotPlainFileName:
      reportProblem(console, folder + fault.fileName,
                    "A listed file must be a plain file name inside the list's folder (no folders, no \"..\").\n"
                    "Nothing was saved.\n");
    case RebuildFault::Kind::FileMissing: reportError(console, folder + fault.fileName, ErrorCode::FileNotFound);
    case RebuildFault::Kind::ImportFailed: break;
    case RebuildFault::Kind::TooManyListed:
      reportProblem(console, folder + "LIST.DAT",
                    "LIST.DAT gives" + numberText(fault.listedCount) + " entries; at most" + numberText(kMaxEntries) +
                        " fit. Nothing was saved.\n");
  }
  reportImportFault(console, folder, fault.fileName, fault.import);
  throw CommandFailed{};
}

}  // namespace

void rebuildFromList(Workspace& ws) {
  OpenedFile& file = ws.file;
  if (!containsText(file.fileBytes, "~")) reportError(ws.console, file.target, ErrorCode::NotListFile);
  const std::string listPath = file.folder + file.target;
  // Lists edited on other systems may end their lines with LF alone. The
  // repaired list replaces the old one whole, or not at all.
  const Bytes list = repairLineEnds(file.fileBytes);
  if (list != file.fileBytes && !writeWholeFile(ws.console, listPath, list)) throw CommandFailed{};
  printText(ws.console, "Importing sounds from " + listPath + "...");

  requireFile(ws.console, file.folder + "LIST.DAT");
  const Bytes dat = readWholeFile(ws.console, file.folder + "LIST.DAT");
  const std::string folder = file.folder;
  // Exports written before LISTMORE.DAT existed have none.
  std::optional<Bytes> more;
  if (presentFile(ws.console, folder + kListMoreName)) more = readWholeFile(ws.console, folder + kListMoreName);
  // Why a listed file could not be read, for the message.
  std::optional<FileError> unreadable;
  const Result<SoundArchive, RebuildFault> rebuilt = rebuildArchive(
      list, dat,
      [&folder, &unreadable](const std::string& name) -> std::optional<Bytes> {
        Result<Bytes, FileError> read = readRegularFile(folder + name);
        if (!read) unreadable = read.error();
        if (!read || read.value().empty()) return std::nullopt;
        return std::move(read).value();
      },
      more);
  if (!rebuilt && rebuilt.error().kind == RebuildFault::Kind::FileMissing) {
    // Missing, empty or no regular file, each with its own message.
    const std::string path = folder + rebuilt.error().fileName;
    requireFile(ws.console, path);
    if (unreadable) reportUnreadable(ws.console, path, *unreadable);
  }
  if (!rebuilt) reportRebuildFault(ws.console, folder, listPath, rebuilt.error());
  ws.archive = rebuilt.value();

  const ListDatHeader header = readListHeaders(dat, more);
  file.gameIndex = header.gameIndex;
  file.archiveType = header.archiveType;
  file.soundForm = header.soundForm;
  file.extension = header.extension;
  file.target = header.target;
  file.listWord = header.listWord;
  file.exeName = std::string(gameRow(header.gameIndex).name) + ".EXE";
  // The sound file goes back where the export came from: into the folder
  // that holds the export folder, however the list was named.
  file.folder = parentFolder(folder);
  // Compressed data is coded with the dictionary the game folder holds.
  if (file.archiveType == ArchiveType::AudioHuffman) file.huffman = findCodingForm(ws.console, file);
  const std::string where = hostFolder(file.folder);
  if (fileExists(file.folder + file.target)) {
    printText(ws.console, "\n");
    if (!askYesNo(ws.console, file.target + " is already in " + where + ". Replace it? (y/n)", false)) {
      printText(ws.console, "Nothing was saved.\n");
      endRun(ws.console);
    }
  }
  // The header and dictionary beside it are replaced together with it.
  file.headerFor = file.dictionaryFor = file.target;
  const SaveReport report = saveArchive(ws.console, file, ws.archive, SaveMode::Quick);
  if (report) {
    printText(ws.console, "done.\n");
    printMessage(ws.console, writtenFilesLine(report, where) +
                                 (report.patchNote.empty() ? "" : " " + report.patchNote) +
                                 (report.originalsNote.empty() ? "" : " " + report.originalsNote) + "\n");
  }
  endRun(ws.console, report ? 0 : 1);
}
