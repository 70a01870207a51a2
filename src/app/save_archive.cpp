#include "app/save_archive.h"

#include <algorithm>
#include <optional>

#include "app/errors.h"
#include "app/file_access.h"
#include "archive/audio_formats.h"
#include "console/dialogs.h"
#include "platform/file_set.h"
#include "platform/files.h"

namespace {

bool sameName(const std::string& a, const std::string& b) { return upperCase(a) == upperCase(b); }

// The header and the dictionary beside the data: the files a save under a new
// name writes with fixed names, which another data file may be using.
struct Companion {
  std::string fileName;  // e.g. AUDIOHED.CK4
  std::string* belongsTo;
  bool inExecutable;
  const char* what;  // as the question names it
};

// The question to ask before a save for `savedName` writes the companion, or
// none when it is this data file's own (or a new file nothing else reads).
std::optional<std::string> companionQuestion(const OpenedFile& file, const Companion& c,
                                             const std::string& savedName) {
  if (fileExists(file.folder + c.fileName)) {
    if (c.belongsTo->empty()) return c.fileName + " was not written for " + savedName + ". Replace it? (y/n)";
    if (sameName(*c.belongsTo, savedName)) return std::nullopt;
    return c.fileName + " belongs to " + *c.belongsTo + ". Replace it? (y/n)";
  }
  if (c.inExecutable && !sameName(file.target, savedName))
    return file.target + " would read a new " + c.fileName + " in place of the " + c.what + " in " + file.exeName +
           ". Write it? (y/n)";
  return std::nullopt;
}

std::string fileNameOf(const std::string& path, const std::string& folder) { return path.substr(folder.size()); }

// The data file first, then the header, the dictionary and the patch script.
int rankOf(const std::string& name, const std::string& extension) {
  if (sameName(name, "AUDIOHED" + extension)) return 1;
  if (sameName(name, "AUDIODCT" + extension)) return 2;
  if (sameName(name, "PATCH.TXT")) return 3;
  return 0;
}

std::string joinedNames(const std::vector<std::string>& names) {
  std::string s;
  for (size_t i = 0; i < names.size(); ++i) {
    if (i > 0) s += i + 1 == names.size() ? " and " : ", ";
    s += names[i];
  }
  return s;
}

}  // namespace

std::string writtenFilesLine(const SaveReport& report, const std::string& folder) {
  return "Wrote " + joinedNames(report.written) + (folder.empty() ? "" : " into " + folder) + ".";
}

SaveReport saveArchive(Console& console, OpenedFile& file, const SoundArchive& archive, SaveMode mode) {
  SaveReport report;
  SaveRequest request;
  // The name keeps the case the user typed or the file has on the disk.
  const std::string fileExtension = lastChars(file.shownName, file.extension.size());
  request.name = dropLast(file.shownName, file.extension.size());
  request.nameExtension = savedNameExtension(file.shownName, file.extension, fileExtension);
  if (upperCase(request.name + fileExtension) != upperCase(file.target)) {
    request.name = saveNameOf(file.target, file.extension);
    request.nameExtension = file.extension;
  }
  if (mode == SaveMode::SaveAs) {
    const std::optional<std::string> typed = askLine(console, "Save sound(s) as: ", true);
    if (!typed || typed->empty()) return report;
    request.name = typedSaveName(*typed, file.extension);
    request.nameExtension = savedNameExtension(*typed, file.extension, fileExtension);
  }
  request.archiveType = file.archiveType;
  request.gameIndex = file.gameIndex;
  request.soundForm = file.soundForm;
  request.folder = file.folder;
  request.extension = file.extension;
  request.patchPresent = fileExists(file.folder + "PATCH.TXT");
  request.huffman = file.huffman;
  const Result<SaveFiles, SaveRefusal> planned = buildSaveFiles(archive, request);
  if (!planned) {
    if (planned.error() == SaveRefusal::LayoutNotWritable) {
      acknowledge(console, "Not implemented? ");
      return report;
    }
    if (planned.error() == SaveRefusal::ByteNotCoded) {
      showNotice(console, uncodedByteText(*firstUncodedByte(archive, *file.huffman),
                                          file.dictionaryInExecutable ? file.exeName : "AUDIODCT" + file.extension) +
                              " Nothing was saved.");
      return report;
    }
    showNotice(console, "Sound file exceeded maximum allowable file length of" + numberText(file.listWord) +
                            " \nPlease use smaller\\shorter\\less sounds when importing!");
    return report;
  }
  const std::vector<std::pair<std::string, Bytes>>& files = planned.value().files;

  const std::string savedName = request.name + request.nameExtension;
  // A file with chunks that did not read right is written only when the
  // user says so (once a run): those chunks go back as they were read.
  if (file.damagedChunks > 0) {
    const std::string count = std::to_string(file.damagedChunks);
    if (!askYesNo(console,
                  file.target + " has " + count + (file.damagedChunks == 1 ? " chunk" : " chunks") +
                      " that did not read right; they are saved as they were read. Save anyway? (y/n)",
                  false)) {
      report.notice = "Nothing was saved.";
      return report;
    }
    file.damagedChunks = 0;
  }
  Companion companions[] = {
      {"AUDIOHED" + file.extension, &file.headerFor, file.headerInExecutable, "header"},
      {"AUDIODCT" + file.extension, &file.dictionaryFor, file.dictionaryInExecutable, "dictionary"},
  };
  for (const Companion& c : companions) {
    bool written = false;
    for (const auto& f : files) written = written || sameName(fileNameOf(f.first, file.folder), c.fileName);
    if (!written) continue;
    const std::optional<std::string> question = companionQuestion(file, c, savedName);
    if (question && !askYesNo(console, *question, false)) {
      report.notice = "Nothing was saved.";
      return report;
    }
  }

  // A save killed earlier is finished or taken back before this one begins.
  recoverFolderChanges(console, file.folder);
  // The game's own files are kept once, beside them, before a save first
  // replaces them; data this program saved carries its trailer and needs no copy.
  std::vector<std::pair<std::string, Bytes>> all = files;
  std::vector<std::string> kept;
  if (!endsWith(readFileBytes(file.folder + savedName).value_or(Bytes()), "MoZa")) {
    std::vector<std::string> replaced;
    for (const auto& f : files) replaced.push_back(f.first);
    for (auto& copy : originalCopies(replaced)) {
      kept.push_back(fileNameOf(copy.first, file.folder));
      all.push_back(std::move(copy));
    }
  }
  const Result<void, FileSetFailure> written =
      writeFilesAtomic(all, FileSetKind::Save, savedName, Durability::Synced);
  if (!written) {
    const FileSetFailure& failure = written.error();
    const std::string& path = all[std::min(failure.index, all.size() - 1)].first;
    // The files already put in place are put back, which fails only when the
    // folder itself stops taking changes.
    const std::string cause = causeOf(failure.error);
    showNotice(console, failure.incomplete ? "Could not replace " + path + cause + "; the save is incomplete."
                                           : "Could not write " + path + cause + " (nothing was changed).");
    return report;
  }
  report.saved = true;
  for (int rank = 0; rank <= 3; ++rank)
    for (const auto& f : files) {
      const std::string name = fileNameOf(f.first, file.folder);
      if (rankOf(name, file.extension) == rank) report.written.push_back(name);
    }
  for (const Companion& c : companions)
    for (const std::string& name : report.written)
      if (sameName(name, c.fileName)) *c.belongsTo = savedName;
  if (!kept.empty()) {
    std::stable_sort(kept.begin(), kept.end(), [&file](const std::string& a, const std::string& b) {
      const size_t n = std::string(kOriginalSuffix).size();
      return rankOf(dropLast(a, n), file.extension) < rankOf(dropLast(b, n), file.extension);
    });
    report.originalsNote = "The game's own files were kept as " + joinedNames(kept) + ".";
  }
  report.notice = writtenFilesLine(report, file.shownFolder);
  // The game reads the files only from its executable, once PATCH.TXT is put in.
  if (patchScriptWanted(file.archiveType, file.gameIndex, false)) {
    report.patchNote = file.exeName + " needs the patch in PATCH.TXT (apply it with CKPatch) to use " +
                       (report.written.size() == 1 ? "it." : "them.");
    report.notice += " " + report.patchNote;
  }
  if (!report.originalsNote.empty()) report.notice += " " + report.originalsNote;
  file.archiveType = planned.value().savedType;
  // A quicksave keeps the target as it was typed (its case included).
  if (mode == SaveMode::SaveAs) {
    file.target = savedName;
    file.shownName = savedName;
  }
  return report;
}

void writePatchScript(Console& console, const OpenedFile& file, const SoundArchive& archive, const std::string& name) {
  if (!patchScriptWanted(file.archiveType, file.gameIndex, fileExists(file.folder + "PATCH.TXT"))) return;
  writeWholeFile(console, file.folder + "PATCH.TXT",
                 buildPatchScript(file.gameIndex, file.soundForm, archive.firstSong, name, file.extension,
                                  file.archiveType == ArchiveType::AudioHuffman && file.huffman
                                      ? DictionaryPatch::GameOwn
                                      : DictionaryPatch::Patched));
}
