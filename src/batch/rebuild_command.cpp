// ombrelix-batch rebuild: the editor's rebuild from a list file, saved into a
// folder of the user's choice.
#include <algorithm>
#include <cerrno>
#include <memory>
#include <optional>

#include "archive/audio_formats.h"
#include "batch/batch_commands.h"
#include "batch/batch_files.h"
#include "exchange/list_more.h"
#include "exchange/list_rebuild.h"
#include "archive/game_table.h"
#include "batch/open_sound_file.h"
#include "platform/files.h"

namespace {

std::string importFaultText(const ImportOutcome& outcome) {
  switch (outcome.fault) {
    case ImportFault::None: break;
    case ImportFault::UnknownKind: return "Unknown sound type" + numberText(outcome.kind) + " in its kind byte";
    case ImportFault::NotOurWave: return "Not a wave file of this program (no \"^^\" mark at offset 44)";
    case ImportFault::NotMonochrome: return "The bitmap is not two-coloured in the export's shape (one bit a pixel, uncompressed, two different colours, "
             "the pixels from offset 62 on)";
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

// The dictionary found for a compressed rebuild, and whether the folder it
// is saved into holds it, where reopening the saved file finds it.
struct CodingSource {
  std::shared_ptr<const HuffmanForm> form;
  std::string from;  // the file it was read from
  bool inOutFolder = false;
};

// The game's dictionary as the loader would find it beside the data in
// `folder`: AUDIODCT, else the game's executable; nullopt when neither is there.
Result<std::optional<CodingSource>, BatchError> dictionaryIn(const std::string& folder, const ListDatHeader& header) {
  const std::string dictionary = pathInFolder(folder, "AUDIODCT" + header.extension);
  if (inputFilePresent(dictionary)) {
    const Result<Bytes, BatchError> read = readInputFile(dictionary);
    if (!read) return failure(read.error());
    return std::optional<CodingSource>(CodingSource{codingFormOf(read.value()), dictionary});
  }
  const std::string exe = pathInFolder(folder, std::string(gameRow(header.gameIndex).name) + ".EXE");
  if (!inputFilePresent(exe)) return std::optional<CodingSource>();
  const Result<Bytes, BatchError> read = readGameExecutable(exe);
  if (!read) return failure(read.error());
  return std::optional<CodingSource>(
      CodingSource{codingFormOf(findDictionaryInExecutable(read.value(), header.gameIndex)), exe});
}

// Where a compressed rebuild takes the game's dictionary from: the
// executable --exe names, else OUTDIR, else the folder that holds the export
// folder (where the editor's rebuild saves). No form: saved uncoded with the
// pass-through dictionary.
Result<CodingSource, BatchError> findCodingSource(const CommandArguments& arguments, const std::string& outFolder,
                                                  const std::string& listFolder, const ListDatHeader& header) {
  if (const std::optional<std::string> exe = arguments.option("--exe")) {
    const Result<Bytes, BatchError> read = readGameExecutable(*exe);
    if (!read) return failure(read.error());
    std::shared_ptr<const HuffmanForm> form = codingFormOf(findDictionaryInExecutable(read.value(), header.gameIndex));
    if (!form) return batchFailure(*exe, "No audio dictionary found in the executable");
    return CodingSource{std::move(form), *exe};
  }
  for (const std::string& folder : {outFolder, parentFolder(listFolder)}) {
    Result<std::optional<CodingSource>, BatchError> found = dictionaryIn(folder, header);
    if (!found) return failure(found.error());
    if (found.value()) {
      CodingSource source = *found.value();
      source.inOutFolder = folder == outFolder;
      return source;
    }
  }
  return CodingSource{};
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
  std::string dictionaryFrom;
  if (header.archiveType == ArchiveType::AudioHuffman && !arguments.flag("--uncompressed")) {
    const Result<CodingSource, BatchError> source = findCodingSource(arguments, outFolder, folder, header);
    if (!source) return failure(source.error());
    request.huffman = source.value().form;
    dictionaryFrom = source.value().from;
    // Reopened from OUTDIR, the file must find the dictionary it was coded with.
    request.writeDictionary = request.huffman && !source.value().inOutFolder;
  }
  const Result<SaveFiles, SaveRefusal> planned = buildSaveFiles(rebuilt.value(), request);
  if (!planned) {
    if (planned.error() == SaveRefusal::ByteNotCoded)
      return batchFailure(header.target,
                          uncodedByteText(*firstUncodedByte(rebuilt.value(), *request.huffman), dictionaryFrom) +
                              " (--uncompressed saves it uncoded with a pass-through dictionary)");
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
