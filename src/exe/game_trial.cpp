#include "exe/game_trial.h"

#include <algorithm>

#include "archive/audio_formats.h"
#include "archive/game_table.h"
#include "exchange/cosmo_format.h"
#include "platform/file_set.h"
#include "platform/files.h"
#include "platform/game_copy.h"
#include "platform/process.h"

namespace {

constexpr size_t kDictionaryNodeBytes = 1020;  // 255 nodes of two 16-bit children
constexpr size_t kDictionaryFileBytes = 1024;  // as the games keep it, four zero bytes after the nodes

TrialRefusal refusal(TrialFault fault, const std::string& path, const std::string& cause = "") {
  TrialRefusal r;
  r.fault = fault;
  r.path = path;
  r.cause = cause;
  return r;
}

// The part after the last separator of a program path.
std::string baseName(const std::string& path) {
  const size_t at = path.find_last_of("/\\");
  return at == std::string::npos ? path : path.substr(at + 1);
}

// A DOS program name: up to 8 characters, a dot, EXE or COM.
bool isDosProgramName(const std::string& name) {
  const size_t dot = name.find('.');
  if (dot == std::string::npos || dot == 0 || dot > 8) return false;
  const std::string ext = upperCase(name.substr(dot));
  if (ext != ".EXE" && ext != ".COM") return false;
  return std::none_of(name.begin(), name.end(), [](char c) {
    return static_cast<unsigned char>(c) <= ' ' || c == '"' || c == '/' || c == '\\' || c == ':' || c == '*' ||
           c == '?' || c == '<' || c == '>' || c == '|' || static_cast<unsigned char>(c) >= 0x7F;
  });
}

const Bytes* savedFile(const std::vector<std::pair<std::string, Bytes>>& files, const std::string& name) {
  for (const auto& [n, bytes] : files)
    if (upperCase(n) == upperCase(name)) return &bytes;
  return nullptr;
}

void putFile(std::vector<std::pair<std::string, Bytes>>& files, const std::string& name, Bytes bytes) {
  for (auto& [n, b] : files)
    if (upperCase(n) == upperCase(name)) {
      b = std::move(bytes);
      return;
    }
  files.emplace_back(name, std::move(bytes));
}

std::string exePathOf(const GameTrialRequest& r) {
  return r.executable ? *r.executable : r.folder + r.identity.exeName;
}

// What a save writes, by name, without PATCH.TXT.
Result<std::vector<std::pair<std::string, Bytes>>, TrialRefusal> savedFiles(const GameTrialRequest& r) {
  SaveRequest save;
  save.archiveType = r.identity.archiveType;
  save.gameIndex = r.identity.gameIndex;
  save.soundForm = r.identity.soundForm;
  save.name = saveNameOf(r.target, r.identity.extension);
  save.extension = r.identity.extension;
  save.patchPresent = true;
  save.huffman = r.huffman;
  Result<SaveFiles, SaveRefusal> built = buildSaveFiles(*r.archive, save);
  if (!built && built.error() == SaveRefusal::ByteNotCoded && r.huffman) {
    const std::optional<UncodedByte> uncoded = firstUncodedByte(*r.archive, *r.huffman);
    return failure(refusal(TrialFault::ByteNotCoded, r.folder + r.target,
                           uncoded ? uncodedByteText(*uncoded, exePathOf(r)) : std::string()));
  }
  if (!built)
    return failure(refusal(built.error() == SaveRefusal::SndTooLong ? TrialFault::SndTooLong : TrialFault::NotWritable,
                           r.folder + r.target));
  return std::move(built).value().files;
}

Result<Bytes, TrialRefusal> readExecutable(const std::string& path) {
  if (!fileExists(path)) return failure(refusal(TrialFault::ExecutableMissing, path));
  Result<Bytes, FileError> read = readRegularFile(path);
  if (!read) return failure(refusal(TrialFault::ExecutableUnreadable, path, fileErrorText(read.error())));
  return std::move(read).value();
}

Result<PatchedExecutable, TrialRefusal> patchFor(const GameTrialRequest& r,
                                                 const std::vector<std::pair<std::string, Bytes>>& saved,
                                                 const Bytes& exe) {
  const std::string& ext = r.identity.extension;
  ExecutablePatch patch;
  patch.gameIndex = r.identity.gameIndex;
  patch.dataLength = r.dataLength;
  const bool audio = r.identity.archiveType >= ArchiveType::AudioPlain &&
                     r.identity.archiveType <= ArchiveType::AudioPassThrough;
  if (r.identity.archiveType == ArchiveType::Snd) {
    if (const Bytes* snd = savedFile(saved, saveNameOf(r.target, ext) + ext)) patch.soundBank = *snd;
  } else if (audio) {
    if (const Bytes* header = savedFile(saved, "AUDIOHED" + ext)) patch.header = *header;
    const std::string headerBeside = r.folder + "AUDIOHED" + ext;
    if (fileExists(headerBeside)) patch.headerSizeBeside = static_cast<size_t>(fileLength(headerBeside));
    // The data is coded with the dictionary the save wrote or, when it wrote
    // none, with the one it was loaded with: AUDIODCT beside the data
    // replaces the executable's, which is otherwise the right one already.
    if (const Bytes* dictionary = savedFile(saved, "AUDIODCT" + ext)) {
      patch.dictionary = *dictionary;
    } else if (r.identity.archiveType != ArchiveType::AudioPlain && fileExists(r.folder + "AUDIODCT" + ext)) {
      Result<Bytes, FileError> beside = readRegularFile(r.folder + "AUDIODCT" + ext);
      if (!beside)
        return failure(refusal(TrialFault::FileUnreadable, r.folder + "AUDIODCT" + ext, fileErrorText(beside.error())));
      // Only its 255 nodes are read; a longer file keeps them.
      patch.dictionary = std::move(beside).value();
      if (patch.dictionary->size() > kDictionaryFileBytes) patch.dictionary->resize(kDictionaryNodeBytes);
    }
  }
  Result<PatchedExecutable, ExePatchRefusal> patched = patchExecutable(exe, patch);
  if (!patched) {
    TrialRefusal t = refusal(TrialFault::Patch, exePathOf(r));
    t.patch = patched.error();
    return failure(t);
  }
  return std::move(patched).value();
}

// The COSMO list file in the folder that names the sound file, and the
// archive it rebuilds: nothing when the sound file is no unpacked member.
struct CosmoList {
  std::string archiveName;
  Bytes text;
};
std::optional<CosmoList> cosmoListNaming(const std::string& folder, const std::string& target) {
  for (const std::string& name : folderFileNames(hostFolder(folder))) {
    if (name.size() <= 4 || upperCase(name.substr(name.size() - 4)) != ".TXT") continue;
    // ARCHIVE.TXT whose first line names ARCHIVE, as unpacking writes it.
    const std::string archive = name.substr(0, name.size() - 4);
    const std::string header = cosmoListHeader(archive);
    const size_t firstLine = header.find('\r');
    const std::optional<Bytes> text = readFileBytes(folder + name);
    if (!text || upperCase(text->substr(0, firstLine)) != upperCase(header.substr(0, firstLine))) continue;
    for (const std::string& member : cosmoListMembers(*text))
      if (upperCase(member) == upperCase(target)) return CosmoList{archive, *text};
  }
  return std::nullopt;
}

}  // namespace

Result<GameFiles, TrialRefusal> buildGameFiles(const GameTrialRequest& r) {
  GameFiles out;
  Result<std::vector<std::pair<std::string, Bytes>>, TrialRefusal> saved = savedFiles(r);
  if (!saved) return failure(saved.error());
  out.files = std::move(saved).value();
  const std::string exePath = exePathOf(r);
  out.exeSource = exePath;
  out.exeName = upperCase(baseName(exePath));
  if (!isDosProgramName(out.exeName)) return failure(refusal(TrialFault::NotRunnable, exePath));
  Result<Bytes, TrialRefusal> exe = readExecutable(exePath);
  if (!exe) return failure(exe.error());
  if (!executableSlots(r.identity.gameIndex).empty()) {
    Result<PatchedExecutable, TrialRefusal> patched = patchFor(r, out.files, exe.value());
    if (!patched) return failure(patched.error());
    out.patched = std::move(patched).value();
    putFile(out.files, out.exeName, out.patched->exe);
  } else if (r.executable) {
    // An executable from elsewhere goes into the copy under its own name.
    putFile(out.files, out.exeName, exe.value());
  }

  if (const std::optional<CosmoList> list = cosmoListNaming(r.folder, r.target)) {
    const auto& files = out.files;
    Result<std::vector<CosmoMember>, CosmoPackFault> members =
        packCosmoList(list->text, [&](const std::string& name) -> std::optional<Bytes> {
          if (const Bytes* own = savedFile(files, name)) return *own;
          const std::string path = r.folder + name;
          if (!fileExists(path)) return std::nullopt;
          return readFileBytes(path);
        });
    if (!members)
      return failure(refusal(TrialFault::FileUnreadable, r.folder + list->archiveName + ".TXT",
                             "the list's member " + members.error().line + " cannot be packed"));
    out.cosmoArchive = list->archiveName;
    putFile(out.files, list->archiveName, buildCosmoArchive(members.value()));
  }
  return out;
}

Result<PatchedExecutable, TrialRefusal> buildPatchedExecutable(const GameTrialRequest& r) {
  if (executableSlots(r.identity.gameIndex).empty()) {
    TrialRefusal t = refusal(TrialFault::Patch, exePathOf(r));
    t.patch.fault = ExePatchFault::NothingToPatch;
    return failure(t);
  }
  Result<std::vector<std::pair<std::string, Bytes>>, TrialRefusal> saved = savedFiles(r);
  if (!saved) return failure(saved.error());
  Result<Bytes, TrialRefusal> exe = readExecutable(exePathOf(r));
  if (!exe) return failure(exe.error());
  return patchFor(r, saved.value(), exe.value());
}

std::string dosboxConfiguration(const std::string& gameFolder, const std::string& exeName) {
  return "# DOSBox configuration written by Ombrelix: the game from a copy of its folder,\n"
         "# with the sounds as they are in the editor.\n"
         "[sdl]\nautolock=false\n\n"
         "[dosbox]\nmachine=svga_s3\nmemsize=16\n\n"
         "[cpu]\ncore=auto\ncycles=auto\n\n"
         "[mixer]\nnosound=false\nrate=44100\n\n"
         "[sblaster]\nsbtype=sb16\nsbbase=220\nirq=7\ndma=1\nhdma=5\nsbmixer=true\n"
         "oplmode=auto\noplemu=default\noplrate=44100\n\n"
         "[speaker]\npcspeaker=true\n\n"
         "[autoexec]\nmount c \"" +
         gameFolder + "\"\nc:\n" + exeName + "\nexit\n";
}

Result<TrialFolder, TrialRefusal> writeTrialFolder(const GameTrialRequest& r, const GameFiles& files,
                                                   const std::string& given) {
  const std::string source = hostFolder(r.folder);
  // DOSBox mounts the folder from wherever it is started.
  std::string destination = absoluteHostPath(given);
  while (destination.size() > 1 && destination.back() == '/') destination.pop_back();
  TrialFolder out;
  out.gameFolder = destination + "/game";
  out.configuration = destination + "/dosbox.conf";
  if (out.gameFolder.find('"') != std::string::npos) return failure(refusal(TrialFault::CannotWrite, destination,
                                                                            "DOSBox cannot mount a folder whose path "
                                                                            "holds a double quote"));
  for (const std::string& folder : {destination, out.gameFolder}) {
    const Result<void, FileError> made = makeFolder(folder);
    if (!made) return failure(refusal(TrialFault::CannotWrite, folder, fileErrorText(made.error())));
  }
  const Result<void, CopyFailure> copied = copyFolderFiles(source, out.gameFolder);
  if (!copied) {
    const CopyFailure& f = copied.error();
    if (f.fault == CopyFault::System)
      return failure(refusal(TrialFault::FileUnreadable, f.path, fileErrorText(f.error)));
    return failure(refusal(TrialFault::FolderTooLarge, source));
  }
  // A copied file whose name differs from a new one only in case would give
  // DOS two files of one name.
  for (const std::string& name : folderFileNames(out.gameFolder))
    for (const auto& [n, bytes] : files.files)
      if (upperCase(name) == upperCase(n) && name != n) removeFile(out.gameFolder + "/" + name);
  std::vector<std::pair<std::string, Bytes>> written;
  for (const auto& [n, bytes] : files.files) written.emplace_back(out.gameFolder + "/" + n, bytes);
  written.emplace_back(out.configuration, dosboxConfiguration(out.gameFolder, files.exeName));
  for (const auto& [path, bytes] : written) {
    const Result<void, FileError> w = writeFileAtomic(path, bytes, Durability::Deferred);
    if (!w) return failure(refusal(TrialFault::CannotWrite, path, fileErrorText(w.error())));
  }
  return out;
}

std::string trialRefusalCause(const TrialRefusal& r) {
  const std::string cause = r.cause.empty() ? "" : ": " + r.cause;
  switch (r.fault) {
    case TrialFault::NotWritable: return "This layout cannot be written for the game";
    case TrialFault::ByteNotCoded: return r.cause;
    case TrialFault::SndTooLong: return "The sounds pass the 65535 bytes an SND file can hold";
    case TrialFault::ExecutableMissing:
      return "Not found; the game cannot be started without its executable";
    case TrialFault::ExecutableUnreadable: return "Cannot be read" + cause;
    case TrialFault::NotRunnable: return "Not a name DOS runs (up to 8 characters and .EXE or .COM)";
    case TrialFault::Patch: return exePatchRefusalText(r.patch);
    case TrialFault::FileUnreadable: return "Cannot be read" + cause;
    case TrialFault::FolderTooLarge:
      return "Holds more than" + numberText(kMaxCopiedFiles) + " files or" +
             numberText(kMaxCopiedBytes >> 20) + " MiB; give the game a folder of its own";
    case TrialFault::CannotWrite: return "Cannot be written" + cause;
    case TrialFault::DosboxMissing: return "DOSBox is not installed (apt install dosbox gets it)";
    case TrialFault::DosboxFailed: return "DOSBox could not be started" + cause;
  }
  return "";
}

std::string trialRefusalText(const TrialRefusal& r) {
  if (r.fault == TrialFault::DosboxMissing) return trialRefusalCause(r);
  return r.path + ": " + trialRefusalCause(r);
}

Result<TrialFolder, TrialRefusal> startGameTrial(const GameTrialRequest& r, const GameFiles& files) {
  const std::optional<std::string> dosbox = findProgram("dosbox");
  if (!dosbox) return failure(refusal(TrialFault::DosboxMissing, "dosbox"));
  Result<std::string, FileError> scratch = makeScratchFolder("ombrelix-game-");
  if (!scratch) return failure(refusal(TrialFault::CannotWrite, "/tmp", fileErrorText(scratch.error())));
  Result<TrialFolder, TrialRefusal> folder = writeTrialFolder(r, files, scratch.value());
  if (!folder) return failure(folder.error());
  const Result<void, int> started = startDetached(*dosbox, {"-conf", folder.value().configuration},
                                                  folder.value().gameFolder, scratch.value() + "/dosbox.log");
  if (!started)
    return failure(refusal(TrialFault::DosboxFailed, *dosbox, fileErrorText(systemError(started.error()))));
  return folder;
}
