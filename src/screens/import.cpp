#include "screens/import.h"

#include <optional>

#include "app/errors.h"
#include "app/file_access.h"
#include "archive/game_table.h"
#include "console/dialogs.h"
#include "audio/wav_file.h"
#include "exchange/capture_import.h"
#include "exchange/dro_file.h"
#include "exchange/recording_import.h"
#include "exchange/sbi_file.h"
#include "music/imf_song.h"
#include "music/midi_file.h"
#include "music/midi_import.h"
#include "platform/files.h"

void reportImportFault(Console& console, const std::string& folder, const std::string& fileName,
                       const ImportOutcome& outcome) {
  switch (outcome.fault) {
    case ImportFault::None: return;
    case ImportFault::UnknownKind:
      printMessage(console, "File is unknown sound type!" + numberText(outcome.kind) + " :" + fileName + "\n");
      readKeyText(console);
      throw CommandFailed{};
    case ImportFault::NotOurWave: reportError(console, folder + fileName, ErrorCode::NotOurWave);
    case ImportFault::NotMonochrome: reportError(console, fileName, ErrorCode::BitmapNotMonochrome);
    case ImportFault::NotSoundHeight: reportError(console, fileName, ErrorCode::BitmapNotSoundHeight);
    case ImportFault::TooWide:
      reportProblem(console, fileName,
                    "Bitmap is" + numberText(outcome.width) +
                        " pixels wide, more than the file holds. Please save it again.\n");
  }
}

namespace {

// True when the clipboard took the converted sound.
bool importRecording(Workspace& ws, const Bytes& file) {
  const WavRecording recording = readWavFile(file);
  if (recording.error != WavError::None) {
    showNotice(ws.console, "The recording cannot be read: " + recording.detail);
    return false;
  }
  const ConvertedRecording sound = convertRecording(recording.samples, recording.rate,
                                                    recordingOptionsFor(static_cast<int>(ws.file.soundForm)));
  ws.clips.soundClip = sound.data;
  ws.clips.lastFilled = ClipKind::Sound;
  ws.clips.importedPriority = ws.clips.importedName = ws.clips.importedInstrument = false;
  showNotice(ws.console, describeRecording(sound.summary));
  return true;
}

// A MIDI file becomes a song at the game's tempo, in the layout the game
// reads, tagged with the file's name.
// True when the clipboard took the converted song.
bool importMidi(Workspace& ws, const std::string& path, const std::string& name, const Bytes& file) {
  const MidiImportOptions options =
      midiImportOptionsFor(name, ws.file.songTempo, readsBareSongs(ws.file.gameIndex));
  const MidiImportResult converted = convertMidiToImf(file, options);
  if (converted.error != MidiImportError::None) {
    showNotice(ws.console, "\nError with " + path + "\n" + midiImportErrorText(converted.error));
    return false;
  }
  ws.clips.songClip = importedSongData(converted, options);
  ws.clips.lastFilled = ClipKind::Song;
  showNotice(ws.console, midiImportSummaryText(converted.summary));
  return true;
}

// A DOSBox capture: a song at the game's tempo, or, when it plays one short
// voice and the archive holds AdLib sounds, an AdLib sound if the user wants.
void importCapture(Workspace& ws, const std::string& path, const std::string& name, const Bytes& file) {
  const Result<DroCapture, DroFault> capture = readDroFile(file);
  if (!capture) {
    showNotice(ws.console, "\nError with " + path + "\n" + capture.error().text);
    return;
  }
  const OplWrites& writes = capture.value().writes;
  if (ws.file.soundForm == SoundForm::Byte) {
    if (const std::optional<CapturedSound> sound = captureAsAdLibSound(writes)) {
      char seconds[32];
      std::snprintf(seconds, sizeof seconds, "%.1f", sound->summary.seconds);
      if (askYesNo(ws.console, std::string("The capture plays one voice for ") + seconds +
                                   " seconds. Take it as an AdLib sound (y/n)")) {
        ws.clips.soundClip = sound->data;
        ws.clips.instrumentClip = sound->instrument;
        ws.clips.lastFilled = ClipKind::Sound;
        ws.clips.importedPriority = ws.clips.importedName = false;
        ws.clips.importedInstrument = true;
        showNotice(ws.console, captureSummaryText(sound->summary) + "\nV pastes its notes and its instrument.");
        return;
      }
    }
  }
  CaptureImportOptions options;
  options.ticksPerSecond = ws.file.songTempo;
  options.bareSong = readsBareSongs(ws.file.gameIndex);
  const size_t folderEnd = name.find_last_of("\\/");
  options.name = folderEnd == std::string::npos ? name : name.substr(folderEnd + 1);
  const CaptureSong song = convertCaptureToSong(writes, options);
  if (song.songRecords.empty()) {
    showNotice(ws.console, "\nError with " + path + "\nThe capture holds no writes to the AdLib chip.");
    return;
  }
  ws.clips.songClip = capturedSongData(song, options);
  ws.clips.lastFilled = ClipKind::Song;
  showNotice(ws.console, captureSummaryText(song.summary));
}

// An SBI instrument goes on the instrument clipboard without a block: V in
// the AdLib panel puts it on a sound, whose notes and block stay.
void importInstrument(Workspace& ws, const std::string& path, const Bytes& file) {
  const Result<SbiInstrument, std::string> sbi = readSbiFile(file);
  if (!sbi) {
    showNotice(ws.console, "\nError with " + path + "\n" + sbi.error());
    return;
  }
  ws.clips.instrumentClip = sbi.value().instrument;
  ws.clips.lastFilled = ClipKind::Instrument;
  showNotice(ws.console, "SBI: instrument \"" + sbi.value().name +
                             "\" on the clipboard; V in the AdLib panel pastes it onto a sound.");
}

}  // namespace

void importSound(Workspace& ws) {
  const std::optional<std::string> typed = askLine(ws.console, "Sound file to import data from: ", true);
  if (!typed || typed->empty()) return;
  std::string name = *typed;
  if (!containsText(name, ".")) name += ws.file.extension;
  const std::string path = ws.file.folder + name;
  const FileStatus status = fileStatus(path);
  if (status.kind != FileKind::Missing && status.kind != FileKind::Regular) {
    printText(ws.console, "\nError with " + path + "\nIt is " + fileKindWords(status.kind) + ", not a regular file.\n");
    readKey(ws);
    return;
  }
  if (status.kind == FileKind::Regular && status.size == 0) {
    printText(ws.console, "\nError with " + path + "\nFile is empty!\n");
    readKey(ws);
    return;
  }
  if (!fileExists(path)) {
    printText(ws.console, "\nError with " + path + "\nFile does not exist! Possibly you mistyped the filename?\n");
    readKey(ws);
    return;
  }
  const Bytes file = readWholeFile(ws.console, path);
  Clipboards& clips = ws.clips;
  if (isSongFileName(name)) {
    clips.songClip = songWithoutExportTag(file);
    clips.lastFilled = ClipKind::Song;
    ws.notice = "Imported " + path + " as a song: V pastes it on a song row or on a reserved row.";
    return;
  }
  if (startsWith(file, "DBRAWOPL") || upperCase(lastChars(name, 4)) == ".DRO") {
    importCapture(ws, path, name, file);
    return;
  }
  if (startsWith(file, std::string("SBI\x1A", 4)) || upperCase(lastChars(name, 4)) == ".SBI") {
    importInstrument(ws, path, file);
    return;
  }
  if (isMidiFile(name, file)) {
    if (importMidi(ws, path, name, file)) ws.notice = "Imported " + path + " as a song: V pastes it on a song row.";
    return;
  }
  // The program's own sound wave carries its mark at bytes 44-45; any other
  // standard WAV is a recording, turned into PC speaker tones.
  if (sliceBytes(file, 44, 2) != "^^" && isStandardWav(file)) {
    if (importRecording(ws, file)) ws.notice = "Imported " + path + " as a sound: V pastes it on a sound row.";
    return;
  }
  SoundEntry clip;
  clip.data = clips.soundClip;
  clip.priority = clips.priorityClip;
  clip.name = clips.nameClip;
  clip.instrument = clips.instrumentClip;
  // The clipboard takes an AdLib record's instrument, as the AdLib section of a list does.
  reportImportFault(ws.console, ws.file.folder, name,
                    readSoundFile(name, file, ws.file.soundForm, ListSection::AdLib, clip));
  // Read once more into an empty record to learn which fields the file
  // brings with the sound: V pastes those with it.
  SoundEntry own;
  (void)readSoundFile(name, file, ws.file.soundForm, ListSection::AdLib, own);
  clips.importedPriority = own.priority != 0;
  clips.importedName = !own.name.empty();
  clips.importedInstrument = !own.instrument.empty();
  clips.soundClip = clip.data;
  clips.priorityClip = clip.priority;
  clips.nameClip = clip.name;
  clips.instrumentClip = clip.instrument;
  clips.lastFilled = ClipKind::Sound;
  ws.notice = "Imported " + path + " as a sound: V pastes it on a sound row.";
}
