// ombrelix-batch rebuild: the editor's rebuild from a list file, saved into a
// folder of the user's choice.
#include <algorithm>
#include <cerrno>

#include "archive/audio_formats.h"
#include "batch/batch_commands.h"
#include "batch/batch_files.h"
#include "exchange/list_more.h"
#include "exchange/list_rebuild.h"
#include "platform/files.h"

namespace {

std::string importFaultText(const ImportOutcome& outcome) {
  switch (outcome.fault) {
    case ImportFault::None: break;
    case ImportFault::UnknownKind: return "Unknown sound type" + numberText(outcome.kind) + " in its kind byte";
    case ImportFault::NotOurWave: return "Not a wave file of this program (no \"^^\" mark at offset 44)";
    case ImportFault::NotMonochrome: return "The bitmap is not monochrome (its pixels do not start at offset 62)";
    case ImportFault::NotSoundHeight: return "The bitmap is not 256 pixels high";
    case ImportFault::TooWide:
      return "The bitmap claims to be" + numberText(outcome.width) + " pixels wide, more than the file holds";
  }
  return "Cannot be read";
}

Failure<BatchError> rebuildFailure(const std::string& folder, const std::string& listPath, const RebuildFault& fault) {
  switch (fault.kind) {
    case RebuildFault::Kind::EntryOutOfRange:
      return batchFailure(listPath, "The list names entry" +
                                        numberText(static_cast<long long>(std::clamp(fault.index, -1e9, 1e9))) +
                                        "; entries run from 0 to" + numberText(kMaxEntries - 1));
    case RebuildFault::Kind::NotPlainFileName:
      return batchFailure(pathInFolder(folder, fault.fileName),
                          "A listed file must be a plain file name inside the list's folder");
    case RebuildFault::Kind::FileMissing: {
      if (fault.fileName.empty()) return batchFailure(listPath, "An entry line names no file");
      return missingFailure(pathInFolder(folder, fault.fileName));
    }
    case RebuildFault::Kind::ImportFailed:
      return batchFailure(pathInFolder(folder, fault.fileName), importFaultText(fault.import));
    case RebuildFault::Kind::TooManyListed:
      return batchFailure(pathInFolder(folder, "LIST.DAT"), "It gives" + numberText(fault.listedCount) +
                                                                " entries; at most" + numberText(kMaxEntries) +
                                                                " fit");
  }
  return batchFailure(listPath, "Cannot be rebuilt");
}

}  // namespace

BatchResult runRebuild(const CommandArguments& arguments) {
  std::string listPath = arguments.positional[0];
  // A folder stands for the LIST.TXT in it, as for the editor.
  if (fileStatus(listPath).kind == FileKind::Folder) listPath = pathInFolder(listPath, "LIST.TXT");
  const std::string folder = splitFolder(listPath).first;
  const Result<Bytes, BatchError> list = readInputFile(listPath);
  if (!list) return failure(list.error());
  if (!containsText(list.value(), "~"))
    return batchFailure(listPath, "Not a list file of an export (no section line starting with ~)");
  const std::string datPath = pathInFolder(folder, "LIST.DAT");
  const Result<Bytes, BatchError> dat = readInputFile(datPath);
  if (!dat) return failure(dat.error());

  const ListedFileReader readListed = [&folder](const std::string& name) -> std::optional<Bytes> {
    const std::string path = pathInFolder(folder, name);
    if (!inputFilePresent(path)) return std::nullopt;
    return readFileBytes(path);
  };
  // The list's line ends are repaired as the editor repairs them, in memory only.
  // Exports written before LISTMORE.DAT existed have none.
  std::optional<Bytes> more;
  const std::string morePath = pathInFolder(folder, kListMoreName);
  if (inputFilePresent(morePath)) {
    Result<Bytes, BatchError> read = readInputFile(morePath);
    if (!read) return failure(read.error());
    more = std::move(read).value();
  }
  const Result<SoundArchive, RebuildFault> rebuilt =
      rebuildArchive(repairLineEnds(list.value()), dat.value(), readListed, more);
  if (!rebuilt) return rebuildFailure(folder, listPath, rebuilt.error());

  // The editor saves the rebuilt archive as a quicksave of the target the
  // list's LIST.DAT names.
  const ListDatHeader header = readListHeaders(dat.value(), more);
  const std::string outFolder = arguments.positional[1];
  SaveRequest request;
  request.name = saveNameOf(header.target, header.extension);
  request.archiveType = header.archiveType;
  request.gameIndex = header.gameIndex;
  request.soundForm = header.soundForm;
  request.extension = header.extension;
  request.patchPresent = inputFilePresent(pathInFolder(outFolder, "PATCH.TXT"));
  const Result<SaveFiles, SaveRefusal> planned = buildSaveFiles(rebuilt.value(), request);
  if (!planned) {
    if (planned.error() == SaveRefusal::LayoutNotWritable)
      return batchFailure(datPath, "Archive type" + numberText(static_cast<int>(header.archiveType)) +
                                       " cannot be saved");
    return batchFailure(header.target, "The SND file would be longer than its 16-bit length field allows "
                                       "(use fewer or shorter sounds)");
  }
  // As the editor's save: the game's own files in the folder are kept once
  // (FILE.orig) before the rebuild first replaces them.
  std::vector<std::pair<std::string, Bytes>> files = planned.value().files;
  const std::string dataPath = pathInFolder(outFolder, request.name + request.extension);
  if (!endsWith(readFileBytes(dataPath).value_or(Bytes()), "MoZa")) {
    std::vector<std::string> replaced;
    for (const auto& f : planned.value().files) replaced.push_back(pathInFolder(outFolder, f.first));
    for (auto& copy : originalCopies(replaced))
      files.emplace_back(splitFolder(copy.first).second, std::move(copy.second));
  }
  return writeOutputFiles(outFolder, files);
}
