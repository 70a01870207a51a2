// ombrelix-batch midi, midi2imf and picture: a song as a MIDI file, as the
// song editor exports it, a MIDI file as a song, as the editor's import makes
// it, and a song's notes as the picture the song editor shows.
#include "archive/game_table.h"
#include "batch/batch_commands.h"
#include "batch/batch_files.h"
#include "batch/open_sound_file.h"
#include "exchange/exchange_formats.h"
#include "music/midi_export.h"
#include "music/midi_import.h"
#include "music/song_picture.h"
#include "music/wolf_song_chunk.h"

namespace {

// The song data and its tempo: entry INDEX of a sound file, or a song file on its own.
struct SongSource {
  std::string shown;  // the file, for messages
  Bytes data;
  int tempo = kTicksPerSecond;
  int index = -1;  // -1 for a song file on its own
};

Result<SongSource, BatchError> songSource(const CommandArguments& arguments) {
  const std::vector<std::string>& p = arguments.positional;
  SongSource source;
  if (p.size() == 2) {
    Result<LoneSongFile, BatchError> lone = openLoneSong(p[0]);
    if (!lone) return failure(lone.error());
    source.shown = p[0];
    source.data = std::move(lone.value().data);
    source.tempo = lone.value().songTempo;
    return source;
  }
  Result<OpenedSoundFile, BatchError> opened = openLoadedSoundFile(p[0], arguments.option("--exe"));
  if (!opened) return failure(opened.error());
  const OpenedSoundFile& file = opened.value();
  const Result<int, BatchError> index = entryIndexArgument(file, p[1]);
  if (!index) return failure(index.error());
  source.shown = file.path();
  source.index = index.value();
  if (exportKindOf(file.archive, source.index, file.soundForm) != SoundKind::ImfSong) {
    const SoundArchive& a = file.archive;
    const std::string songs =
        a.songCount > 0 ? "the songs are entries" + numberText(a.firstSong) + " to" + numberText(a.entryCount - 1)
                        : "the file holds no songs";
    return batchFailure(source.shown, "Entry" + numberText(source.index) + " is not a song (" + songs + ")");
  }
  source.data = file.archive.entries[static_cast<size_t>(source.index)].data;
  source.tempo = file.songTempo;
  return source;
}

}  // namespace

BatchResult runMidi(const CommandArguments& arguments) {
  const Result<SongSource, BatchError> source = songSource(arguments);
  if (!source) return failure(source.error());
  const SongSource& song = source.value();
  const Result<int32_t, BatchError> tempo = songTempoArgument(arguments.option("--rate"), song.tempo);
  if (!tempo) return failure(tempo.error());
  const Bytes records = songRecordsOf(song.data);
  if (recordCount(records) == 0) {
    const std::string what = song.index < 0 ? "The song" : "Entry" + numberText(song.index);
    return batchFailure(song.shown, what + " holds no song records");
  }
  return writeOutputFile(arguments.positional.back(), convertImfToMidi(records, tempo.value()));
}

BatchResult runMidiToImf(const CommandArguments& arguments) {
  const std::string& in = arguments.positional[0];
  const std::string& out = arguments.positional[1];
  // Without --rate, as the editor would play the written song on its own.
  const auto [folder, name] = splitFolder(out);
  const Result<int32_t, BatchError> tempo =
      songTempoArgument(arguments.option("--rate"), songTempoFor(0, name, dukeNukem2Beside(folder)));
  if (!tempo) return failure(tempo.error());
  const int rate = tempo.value();
  // Duke Nukem II, the one game at 280 ticks a second, reads bare records.
  bool bare = rate == 280;
  if (const std::optional<std::string> type = arguments.option("--type")) {
    if (*type != "0" && *type != "1") return batchFailure("", "Unknown song type " + *type + " (0 or 1)");
    bare = *type == "0";
  }
  const Result<Bytes, BatchError> midi = readInputFile(in);
  if (!midi) return failure(midi.error());
  const MidiImportOptions options = midiImportOptionsFor(in, rate, bare);
  const MidiImportResult converted = convertMidiToImf(midi.value(), options);
  if (converted.error != MidiImportError::None) {
    std::string cause = midiImportErrorText(converted.error);
    if (!cause.empty() && cause.back() == '.') cause.pop_back();
    return batchFailure(in, cause);
  }
  const BatchResult written = writeOutputFile(out, importedSongData(converted, options));
  if (!written) return written;
  return printOutput(midiImportSummaryText(converted.summary) + "\n");
}

BatchResult runPicture(const CommandArguments& arguments) {
  int width = kDefaultPictureWidth;
  if (const std::optional<std::string> given = arguments.option("--width")) {
    const std::string& w = *given;
    const bool digits = !w.empty() && w.size() <= 5 && w.find_first_not_of("0123456789") == std::string::npos;
    width = digits ? std::stoi(w) : -1;
    if (width < kMinPictureWidth || width > kMaxPictureWidth)
      return batchFailure("", "The width " + w + " is not a number from" + numberText(kMinPictureWidth) + " to" +
                                  numberText(kMaxPictureWidth));
  }
  const Result<SongSource, BatchError> source = songSource(arguments);
  if (!source) return failure(source.error());
  const SongSource& song = source.value();
  const SongPicture picture = drawSongPicture(songNotes(songRecordsOf(song.data)), song.tempo, width);
  const Bytes png = songPicturePng(picture);
  if (png.empty()) return batchFailure(arguments.positional.back(), "The picture cannot be made");
  return writeOutputFile(arguments.positional.back(), png);
}
