#include "app/save_archive.h"

#include "app/errors.h"
#include "app/file_access.h"
#include "archive/audio_formats.h"
#include "console/dialogs.h"
#include "platform/file_set.h"
#include "platform/files.h"

bool saveArchive(Console& console, OpenedFile& file, const SoundArchive& archive, SaveMode mode) {
  SaveRequest request;
  request.name = saveNameOf(file.target, file.extension);
  if (mode == SaveMode::SaveAs) {
    const std::string typed = askLine(console, "Save sound(s) as: ", true);
    if (typed.empty()) return false;
    request.name = typed;
  }
  request.archiveType = file.archiveType;
  request.gameIndex = file.gameIndex;
  request.soundForm = file.soundForm;
  request.folder = file.folder;
  request.extension = file.extension;
  request.patchPresent = fileExists(file.folder + "PATCH.TXT");
  const Result<SaveFiles, SaveRefusal> planned = buildSaveFiles(archive, request);
  if (!planned) {
    if (planned.error() == SaveRefusal::LayoutNotWritable) {
      askLine(console, "Not implemented", true);
      exitProgram();
    }
    showNotice(console, "Sound file exceeded maximum allowable file length of" + numberText(file.listWord) +
                            " \nPlease use smaller\\shorter\\less sounds when importing!");
    return false;
  }
  const std::vector<std::pair<std::string, Bytes>>& files = planned.value().files;
  // A save killed earlier is finished or taken back before this one begins.
  recoverFolderChanges(console, file.folder);
  const Result<void, FileSetFailure> written =
      writeFilesAtomic(files, FileSetKind::Save, request.name + file.extension, Durability::Synced);
  if (!written) {
    const FileSetFailure& failure = written.error();
    const std::string& path = files[failure.index].first;
    // The files already put in place are put back, which fails only when the
    // folder itself stops taking changes.
    const std::string cause = causeOf(failure.error);
    showNotice(console, failure.incomplete ? "Could not replace " + path + cause + "; the save is incomplete."
                                           : "Could not write " + path + cause + " (nothing was changed).");
    return false;
  }
  file.archiveType = planned.value().savedType;
  // A quicksave keeps the target as it was typed (its case included).
  if (mode == SaveMode::SaveAs) file.target = request.name + file.extension;
  return true;
}

void writePatchScript(Console& console, const OpenedFile& file, const SoundArchive& archive, const std::string& name) {
  if (!patchScriptWanted(file.archiveType, file.gameIndex, fileExists(file.folder + "PATCH.TXT"))) return;
  writeWholeFile(console, file.folder + "PATCH.TXT",
                 buildPatchScript(file.gameIndex, file.soundForm, archive.firstSong, name, file.extension));
}
