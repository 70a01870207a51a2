// ombrelix-batch export: the editor's export of all, into a folder of the
// user's choice.
#include "archive/game_table.h"
#include "batch/batch_commands.h"
#include "batch/batch_files.h"
#include "batch/open_sound_file.h"
#include "exchange/exchange_formats.h"
#include "exchange/list_more.h"

BatchResult runExport(const CommandArguments& arguments) {
  const std::string format = arguments.option("--format").value_or("raw");
  ExportFormat chosen = ExportFormat::Raw;
  if (format == "raw") {
    chosen = ExportFormat::Raw;
  } else if (format == "wave") {
    chosen = ExportFormat::Wave;
  } else if (format == "bitmap") {
    chosen = ExportFormat::Bitmap;
  } else {
    return batchFailure("", "Unknown format " + format + " (raw, wave or bitmap)");
  }
  // The editor's table opens empty for a file of no layout: there is nothing to export.
  const Result<OpenedSoundFile, BatchError> opened =
      openLoadedSoundFile(arguments.positional[0], arguments.option("--exe"));
  if (!opened) return failure(opened.error());
  const OpenedSoundFile& file = opened.value();
  ExportSettings settings = exportSettingsOf(file, chosen);
  settings.fileName = file.target;

  const ExportListing listing = planExport(file.archive, settings);
  std::vector<std::pair<std::string, Bytes>> files = {
      {"LIST.TXT", listing.listText}, {"LIST.DAT", listing.listDat}, {kListMoreName, listing.listMore}};
  for (const ExportItem& item : listing.items) {
    std::optional<ExportedFile> exported = exportedFile(file.archive, item.index, item.format, settings);
    if (exported) files.emplace_back(item.baseName + exported->extension, std::move(exported->content));
  }
  return writeOutputFiles(arguments.positional[1], files);
}
