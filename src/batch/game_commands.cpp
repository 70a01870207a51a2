// patch-exe and try: the game's executable with the sounds patched in, and
// the game started in DOSBox on a copy of its folder.
#include <algorithm>
#include <cstdio>

#include "batch/batch_commands.h"
#include "batch/batch_files.h"
#include "batch/open_sound_file.h"
#include "exe/game_trial.h"
#include "platform/files.h"
#include "platform/game_copy.h"

namespace {

std::string hex(int64_t v) {
  char text[24];
  std::snprintf(text, sizeof text, "0x%llX", static_cast<long long>(v));
  return text;
}

Failure<BatchError> trialFailure(const TrialRefusal& r) {
  std::string cause = trialRefusalCause(r);
  if (r.fault == TrialFault::ExecutableMissing) cause += " (--exe names another)";
  return batchFailure(r.fault == TrialFault::DosboxMissing ? "" : r.path, cause);
}

Result<GameTrialRequest, BatchError> trialRequest(const CommandArguments& arguments, OpenedSoundFile& file) {
  const std::optional<std::string> exe = arguments.option("--exe");
  Result<OpenedSoundFile, BatchError> opened = openLoadedSoundFile(arguments.positional[0], exe);
  if (!opened) return failure(opened.error());
  file = std::move(opened).value();
  GameTrialRequest r;
  r.archive = &file.archive;
  r.identity = file;
  r.folder = file.folder;
  r.target = file.target;
  r.dataLength = static_cast<uint64_t>(std::max<int64_t>(0, fileLength(file.path())));
  r.executable = exe;
  r.huffman = file.huffman;
  return r;
}

std::string slotLine(const PatchedSlot& s) {
  return std::string("  ") + exeSlotName(s.slot) + ":" + numberText(static_cast<long long>(s.written)) +
         " bytes at " + hex(s.imageOffset) + " of the load image, in a place of" +
         numberText(static_cast<long long>(s.size)) + (s.atTableOffset ? "" : " (not where the game table says)") +
         "\n";
}

}  // namespace

BatchResult runPatchExe(const CommandArguments& arguments) {
  OpenedSoundFile file;
  const Result<GameTrialRequest, BatchError> request = trialRequest(arguments, file);
  if (!request) return failure(request.error());
  const std::string exePath = request.value().executable ? *request.value().executable : file.folder + file.exeName;
  const std::string& out = arguments.positional[1];
  if (sameFile(hostPath(out), hostPath(exePath)))
    return batchFailure(out, "Is the game's executable itself, which is never changed; name another file");
  const Result<PatchedExecutable, TrialRefusal> patched = buildPatchedExecutable(request.value());
  if (!patched) return trialFailure(patched.error());
  const BatchResult written = writeOutputFile(out, patched.value().exe);
  if (!written) return written;
  std::string text = "Wrote " + out + ": " + exePath;
  if (patched.value().unpackedFrom != LzexeVersion::NotPacked)
    text += std::string(" unpacked (it was packed with ") + lzexeVersionText(patched.value().unpackedFrom) + ")";
  text += ", with\n";
  for (const PatchedSlot& s : patched.value().slots) text += slotLine(s);
  if (patched.value().slots.empty()) text += "  nothing changed: the sounds need nothing new in it\n";
  return printOutput(text);
}

BatchResult runTry(const CommandArguments& arguments) {
  OpenedSoundFile file;
  const Result<GameTrialRequest, BatchError> request = trialRequest(arguments, file);
  if (!request) return failure(request.error());
  const Result<GameFiles, TrialRefusal> files = buildGameFiles(request.value());
  if (!files) return trialFailure(files.error());
  if (const std::optional<std::string> prepare = arguments.option("--prepare")) {
    const std::string host = hostPath(*prepare);
    if (!folderMissingOrEmpty(host))
      return batchFailure(*prepare, "Is not empty; --prepare writes into a new or empty folder only");
    const Result<TrialFolder, TrialRefusal> folder = writeTrialFolder(request.value(), files.value(), host);
    if (!folder) return trialFailure(folder.error());
    return printOutput("Prepared " + folder.value().gameFolder + " for " + files.value().exeName +
                       "; to start it: dosbox -conf " + folder.value().configuration + "\n");
  }
  const Result<TrialFolder, TrialRefusal> started = startGameTrial(request.value(), files.value());
  if (!started) return trialFailure(started.error());
  return printOutput("Started DOSBox with " + files.value().exeName + " in " + started.value().gameFolder + "\n");
}
