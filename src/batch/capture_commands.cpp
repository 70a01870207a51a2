// ombrelix-batch dro, vgm, instrument and dro2imf: songs and AdLib sounds as
// captures of the chip for other players, an AdLib sound's instrument as an
// SBI file, and a DOSBox capture as a song.
#include "archive/game_table.h"
#include "audio/song_render.h"
#include "batch/batch_commands.h"
#include "batch/batch_files.h"
#include "batch/open_sound_file.h"
#include "exchange/capture_export.h"
#include "exchange/capture_import.h"
#include "exchange/dro_file.h"
#include "exchange/exchange_formats.h"
#include "exchange/sbi_file.h"

namespace {

// A text of the file up to its first zero byte.
std::string textOf(const Bytes& b) { return b.substr(0, b.find('\0')); }

std::string entryName(const OpenedSoundFile& file, int index) {
  return textOf(shownEntryName(file.gameNames, index, file.archive).text);
}

std::string fileNameOf(const std::string& path) { return splitFolder(path).second; }

BatchResult writeCapture(const CommandArguments& arguments, CaptureFormat format) {
  const std::vector<std::string>& p = arguments.positional;
  std::optional<OplWrites> writes;
  std::string shown, track, game;
  if (p.size() == 2) {
    Result<LoneSongFile, BatchError> lone = openLoneSong(p[0]);
    if (!lone) return failure(lone.error());
    shown = p[0];
    track = songTrackName(lone.value().data, fileNameOf(p[0]));
    writes = songWrites(lone.value().data, lone.value().songTempo);
  } else {
    Result<OpenedSoundFile, BatchError> opened = openLoadedSoundFile(p[0], arguments.option("--exe"));
    if (!opened) return failure(opened.error());
    const OpenedSoundFile& file = opened.value();
    const Result<int, BatchError> index = entryIndexArgument(file, p[1]);
    if (!index) return failure(index.error());
    shown = file.path();
    const SoundKind kind = exportKindOf(file.archive, index.value(), file.soundForm);
    if (kind != SoundKind::ImfSong && kind != SoundKind::AdLib)
      return batchFailure(shown, "Entry" + numberText(index.value()) + " is neither a song nor an AdLib sound");
    writes = entryWrites(file.archive, index.value(), file.soundForm, file.songTempo);
    if (!writes) return batchFailure(shown, "Entry" + numberText(index.value()) + " is empty");
    track = entryName(file, index.value());
    if (kind == SoundKind::ImfSong)
      track = songTrackName(file.archive.entries[static_cast<size_t>(index.value())].data, track);
    game = gameRow(file.gameIndex).name;
  }
  if (!writes) return batchFailure(shown, "The song cannot be read");
  const Result<Bytes, std::string> out = captureFile(*writes, format, track, game);
  if (!out) return batchFailure(shown, out.error());
  return writeOutputFile(p.back(), out.value());
}

}  // namespace

BatchResult runDro(const CommandArguments& arguments) { return writeCapture(arguments, CaptureFormat::Dro); }
BatchResult runVgm(const CommandArguments& arguments) { return writeCapture(arguments, CaptureFormat::Vgm); }

BatchResult runInstrument(const CommandArguments& arguments) {
  const std::vector<std::string>& p = arguments.positional;
  Result<OpenedSoundFile, BatchError> opened = openLoadedSoundFile(p[0], arguments.option("--exe"));
  if (!opened) return failure(opened.error());
  const OpenedSoundFile& file = opened.value();
  const Result<int, BatchError> index = entryIndexArgument(file, p[1]);
  if (!index) return failure(index.error());
  const int i = index.value();
  const SoundEntry& e = file.archive.entries[static_cast<size_t>(i)];
  if (exportKindOf(file.archive, i, file.soundForm) != SoundKind::AdLib || e.instrument.empty())
    return batchFailure(file.path(), "Entry" + numberText(i) + " is not an AdLib sound");
  return writeOutputFile(p[2], writeSbiFile(e.instrument, entryName(file, i)));
}

BatchResult runDroToImf(const CommandArguments& arguments) {
  const std::string& in = arguments.positional[0];
  const std::string& out = arguments.positional[1];
  int rate = 0;
  if (const std::optional<std::string> given = arguments.option("--rate")) {
    if (*given == "560" || *given == "700" || *given == "280")
      rate = std::stoi(*given);
    else
      return batchFailure("", "Unknown rate " + *given + " (560, 700 or 280 ticks a second)");
  } else {
    const auto [folder, name] = splitFolder(out);
    rate = songTempoFor(0, name, dukeNukem2Beside(folder));
  }
  const Result<Bytes, BatchError> file = readInputFile(in);
  if (!file) return failure(file.error());
  const Result<DroCapture, DroFault> capture = readDroFile(file.value());
  if (!capture) {
    std::string cause = capture.error().text;
    if (!cause.empty() && cause.back() == '.') cause.pop_back();
    return batchFailure(in, cause);
  }
  CaptureImportOptions options;
  options.ticksPerSecond = rate;
  // Duke Nukem II, the one game at 280 ticks a second, reads bare records.
  options.bareSong = rate == kDukeNukem2SongTempo;
  options.name = fileNameOf(in);
  const CaptureSong song = convertCaptureToSong(capture.value().writes, options);
  if (song.songRecords.empty()) return batchFailure(in, "The capture holds no writes to the AdLib chip");
  const BatchResult written = writeOutputFile(out, capturedSongData(song, options));
  if (!written) return written;
  return printOutput(captureSummaryText(song.summary) + "\n");
}
