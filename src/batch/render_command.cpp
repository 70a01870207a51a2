// ombrelix-batch render: the editor's recordings (L, and the export of all's
// "(L)istening recordings"), of one entry or of every one.
#include <cstdio>

#include "batch/batch_commands.h"
#include "batch/batch_files.h"
#include "batch/open_sound_file.h"
#include "exchange/entry_recording.h"

namespace {

const char kTooLong[] = " is a song of more than 20 minutes, which is not recorded";

BatchResult renderAll(const OpenedSoundFile& file, const std::string& folder, unsigned jobs) {
  std::vector<std::pair<std::string, Bytes>> files;
  std::vector<Result<Bytes, RecordingFault>> all =
      allEntryRecordings(file.archive, file.soundForm, file.songTempo, jobs);
  for (int i = 0; i < static_cast<int>(all.size()); ++i) {
    Result<Bytes, RecordingFault>& wav = all[static_cast<size_t>(i)];
    if (wav) {
      files.emplace_back(recordingBaseName(i) + ".WAV", std::move(wav).value());
    } else if (wav.error() == RecordingFault::TooLong) {
      // The editor says so and goes on with the next entry.
      std::fprintf(stderr, "ombrelix-batch: %s: entry %d%s\n", shownOnTerminal(file.path()).c_str(), i, kTooLong);
    }
  }
  return writeOutputFiles(folder, files);
}

}  // namespace

BatchResult runRender(const CommandArguments& arguments) {
  const std::vector<std::string>& p = arguments.positional;
  const bool all = arguments.flag("--all");
  if (p.size() != (all ? 2u : 3u)) return usageFailure("render");
  unsigned jobs = 0;
  if (const std::optional<std::string> given = arguments.option("--jobs")) {
    const bool digits = !given->empty() && given->size() <= 4 &&
                        given->find_first_not_of("0123456789") == std::string::npos;
    const int n = digits ? std::stoi(*given) : 0;
    if (n < 1 || n > 1024) return batchFailure("", "Unknown number of jobs " + *given + " (1 to 1024)");
    jobs = static_cast<unsigned>(n);
  }
  const Result<OpenedSoundFile, BatchError> opened = openLoadedSoundFile(p[0], arguments.option("--exe"));
  if (!opened) return failure(opened.error());
  const OpenedSoundFile& file = opened.value();
  if (all) return renderAll(file, p[1], jobs);

  const Result<int, BatchError> index = entryIndexArgument(file, p[1]);
  if (!index) return failure(index.error());
  const Result<Bytes, RecordingFault> wav =
      entryRecording(file.archive, index.value(), file.soundForm, file.songTempo);
  if (!wav) {
    const std::string entry = "Entry" + numberText(index.value());
    if (wav.error() == RecordingFault::TooLong) return batchFailure(file.path(), entry + kTooLong);
    return batchFailure(file.path(), entry + " holds nothing to record (a reserved or empty entry)");
  }
  return writeOutputFile(p[2], wav.value());
}
