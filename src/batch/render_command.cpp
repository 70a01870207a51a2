// ombrelix-batch render: the editor's recordings (L, and the export of all's
// "(L)istening recordings"), of one entry or of every one.
#include <cstdio>

#include "batch/batch_commands.h"
#include "batch/batch_files.h"
#include "batch/open_sound_file.h"
#include "exchange/entry_recording.h"

namespace {

const char kTooLong[] = " is a song of more than 20 minutes, which is not recorded";
// A lone song sits where the editor puts it, after one PC speaker and one AdLib row.
constexpr int kLoneSongRow = 3;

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

// A song file on its own, recorded as the editor's L records it: the one
// song of an archive of its own, at the tempo the editor plays it at.
BatchResult renderLoneSong(const CommandArguments& arguments) {
  const std::vector<std::string>& p = arguments.positional;
  Result<LoneSongFile, BatchError> lone = openLoneSong(p[0]);
  if (!lone) return failure(lone.error());
  const Result<int32_t, BatchError> tempo = songTempoArgument(arguments.option("--rate"), lone.value().songTempo);
  if (!tempo) return failure(tempo.error());
  SoundArchive archive;
  archive.pcCount = 1;
  archive.firstSong = kLoneSongRow;
  archive.entryCount = kLoneSongRow + 1;
  archive.songCount = 1;
  archive.entries[kLoneSongRow].data = std::move(lone.value().data);
  const Result<Bytes, RecordingFault> wav = entryRecording(archive, kLoneSongRow, SoundForm::Byte, tempo.value());
  if (!wav) {
    if (wav.error() == RecordingFault::TooLong)
      return batchFailure(p[0], "The song lasts more than 20 minutes, which is not recorded");
    return batchFailure(p[0], "The song holds no records to record");
  }
  return writeOutputFile(p[1], wav.value());
}

}  // namespace

BatchResult runRender(const CommandArguments& arguments) {
  const std::vector<std::string>& p = arguments.positional;
  const bool all = arguments.flag("--all");
  if (!all && p.size() == 2) return renderLoneSong(arguments);
  if (p.size() != (all ? 2u : 3u)) return usageFailure("render");
  unsigned jobs = 0;
  if (const std::optional<std::string> given = arguments.option("--jobs")) {
    const bool digits = !given->empty() && given->size() <= 4 &&
                        given->find_first_not_of("0123456789") == std::string::npos;
    const int n = digits ? std::stoi(*given) : 0;
    if (n < 1 || n > 1024) return batchFailure("", "Unknown number of jobs " + *given + " (1 to 1024)");
    jobs = static_cast<unsigned>(n);
  }
  Result<OpenedSoundFile, BatchError> opened = openLoadedSoundFile(p[0], arguments.option("--exe"));
  if (!opened) return failure(opened.error());
  OpenedSoundFile& file = opened.value();
  const Result<int32_t, BatchError> tempo = songTempoArgument(arguments.option("--rate"), file.songTempo);
  if (!tempo) return failure(tempo.error());
  file.songTempo = tempo.value();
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
