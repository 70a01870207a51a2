#include "screens/song_editor.h"

#include <functional>
#include <optional>
#include <utility>

#include "app/errors.h"
#include "app/file_access.h"
#include "console/dialogs.h"
#include "music/imf_song.h"
#include "music/midi_export.h"
#include "music/wolf_song_chunk.h"
#include "player/player.h"
#include "screens/export.h"
#include "screens/song_view.h"

namespace {

const char kTooLongToStore[] =
    "The song's records are longer than 65535 bytes, too long for its length word.\n"
    "It is not stored; the entry keeps the data it had before.";
const char kTooLongToExport[] =
    "The song's records are longer than 65535 bytes, too long for its length word.\n"
    "It cannot be exported.";
const char kTooLongToPlay[] =
    "The song's records are longer than 65535 bytes, too long for its length word.\n"
    "It cannot be played.";

// A tag's text ends at its first zero byte; the padding after it is not shown.
Bytes tagText(const Bytes& tag) { return tag.substr(0, tag.find('\0')); }

void drawSongScreen(Console& con, const ImfSong& song, float totalTicks, int tempo) {
  clearScreen(con);
  boxLine(con, "", 80, BoxMode::Top);
  boxLine(con, " Editing IMF music.", 80, BoxMode::Top);
  boxLine(con, " Type:            " + numberText(static_cast<int>(song.songType)), 80, BoxMode::Top);
  boxLine(con,
          " Duration:        " + numberText(wholeSeconds(totalTicks, tempo)) + " seconds at" + numberText(tempo) +
              " ticks\\second",
          80, BoxMode::Top);
  boxLine(con, " Song name:       " + tagText(song.songName), 80, BoxMode::Top);
  boxLine(con, " Song comments:   " + tagText(song.songComment.substr(0, 60)), 80, BoxMode::Top);
  if (song.songRecords.size() > kMaxSongBytes) boxLine(con, " FILE EXCEEDS MAXIMUM LENGTH!", 80, BoxMode::Top);
  boxLine(con, "", 80, BoxMode::Bottom);
  boxLine(con, "", 80, BoxMode::Top);
  boxLine(con, " (1) Change type           (2) Change speed        (8) Export as DRO", 80, BoxMode::Top);
  boxLine(con, " (3) Crop data from song   (4) Export\\save song    (9) Export as VGM", 80, BoxMode::Top);
  boxLine(con, " (5) Change song tags      (6) Play song", 80, BoxMode::Top);
  boxLine(con, " (7) Export as MIDI        Ctrl+Z undoes a change, Ctrl+Y redoes it.", 80, BoxMode::Top);
  boxLine(con, " Press Esc to quit.", 80, BoxMode::Top);
  boxLine(con, "", 80, BoxMode::Bottom);
  // The prompts start two rows below the frame.
  printText(con, "\n\n");
}

void changeSongType(Console& con, ImfSong& song) {
  printText(con,
            "WARNING! Changing the song type may make it unuseable by some games!\n"
            "This may of course be your intention. Type 0 is used by games like\n"
            "Cosmo's Cosmic Adventure, while Type 1 is used by all AUDIO.xxx games.\n");
  if (!askYesNo(con, "Are you SURE you want to change the song type (y/n)")) return;
  if (song.songType == SongType::LengthWord) {
    song.songType = SongType::Bare;
    song.songName.clear();
    song.songComment.clear();
  } else {
    song.songType = SongType::LengthWord;
  }
}

// The speed is a percentage below 400 (the factor's rule reduces it modulo 400).
constexpr int32_t kHighestSpeed = 399;

// The line to show when the speed typed is refused (empty otherwise).
std::string changeSpeed(Console& con, ImfSong& song) {
  printText(con,
            "Enter new speed, current speed is taken to be 100, so\n"
            "200 doubles the delays: the song plays at half speed. Common conversions are:\n"
            "     280  560  700\n"
            "280  100  200  250\n"
            "560   50  100  125\n"
            "700   40   80  100\n"
            "\n");
  const TypedNumber speed = askNumberInRange(con, "", true, 1, kHighestSpeed);
  if (speed.value) song.songRecords = changeSongSpeed(song.songRecords, *speed.value);
  return speed.problem;
}

std::string notATimeText(const std::string& typed) {
  const size_t first = typed.find_first_not_of(" \t");
  const std::string shown = first == std::string::npos ? "" : typed.substr(first, typed.find_last_not_of(" \t") - first + 1);
  return shown + " is not a time: seconds, ticks from 1000 on, or minutes:seconds";
}

// The line to show when a bound typed is refused (empty otherwise);
// markCrop shows the stretch to remove before the last question.
std::string cropSongData(Console& con, ImfSong& song, float totalTicks, int tempo,
                         const std::function<void(double start, double end)>& markCrop) {
  printText(con, "Song is" + tickText(totalTicks) + " ticks long or" + numberText(wholeSeconds(totalTicks, tempo)) +
                     " seconds long at" + numberText(tempo) + " ticks per sec\n"
                     "Values larger than 1000 are in ticks, values less than 1000 are in seconds\n"
                     "(decimals allowed.) values of the form x:yy are minutes\\seconds.\n"
                     "\n");
  printText(con,
            "Enter value for start of data segment to delete.\n"
            "(A value of 0 will be taken as the song start.)\n");
  // An empty answer (or Esc) leaves the song as it is.
  const std::optional<std::string> startLine = askLine(con, "", true);
  if (!startLine) return "";
  if (!isCropBound(*startLine)) return notATimeText(*startLine);
  const double start = cropStartTick(*startLine, tempo);
  printText(con, "\n");
  printText(con,
            "Enter value of end of data segment to delete.\n"
            "(A value of 0 will be taken as the song end.)\n");
  const std::optional<std::string> endLine = askLine(con, "", true);
  if (!endLine) return "";
  if (!isCropBound(*endLine)) return notATimeText(*endLine);
  const double end = cropEndTick(*endLine, totalTicks, tempo);
  if (start >= end) reportError(con, song.songName, ErrorCode::SegmentStartAfterEnd);
  markCrop(start, end);
  const bool cut = askYesNo(con, "Cut instrument data along with note data (y/n)");
  song.songRecords = cropSong(song.songRecords, start, end, cut);
  return "";
}

// The song as it is kept or exported: a Wolfenstein 3-D chunk keeps its own
// tag byte for byte while it has a length word and its tags were not changed.
Bytes songBytes(const ImfSong& song, const std::optional<WolfSongChunk>& wolfTag, bool exporting) {
  if (wolfTag && song.songType == SongType::LengthWord) {
    WolfSongChunk chunk = *wolfTag;
    chunk.records = song.songRecords;
    return wolfSongChunkBytes(chunk);
  }
  return exporting ? exportedSongData(song) : storedSongData(song);
}

// True when the song was written to a file. The export writes the entry's
// data, which holds the exported form only while it does so.
bool exportSong(Workspace& ws, const ImfSong& song, const std::optional<WolfSongChunk>& wolfTag) {
  if (song.songType == SongType::LengthWord && !fitsLengthWord(song)) {
    showNotice(ws.console, kTooLongToExport);
    return false;
  }
  Bytes& data = ws.archive.entries[ws.selection.selectedRow].data;
  const Bytes kept = data;
  data = songBytes(song, wolfTag, true);
  const bool written = exportSounds(ws, ExportMode::SongFile);
  ws.archive.entries[ws.selection.selectedRow].data = kept;
  return written;
}

// The song as it is being edited, from its start, its position marked in the view.
void playEditedSong(Workspace& ws, const ImfSong& song, const std::optional<WolfSongChunk>& wolfTag,
                    const SongView& view) {
  if (!fitsLengthWord(song)) {
    showNotice(ws.console, kTooLongToPlay);
    return;
  }
  const auto showPosition = [&](double seconds) {
    SongMarks marks;
    marks.playTick = seconds * view.ticksPerSecond;
    drawSongView(ws.console, view, marks);
  };
  playSong(ws.console, ws.player, song.songType == SongType::Bare ? song.songRecords : songBytes(song, wolfTag, true),
           ws.file.songTempo, showPosition);
  drawSongView(ws.console, view);
}

// The song as edited, a MIDI file that lasts as long as the song at the
// game's tempo; the typed name is taken as the IMF export takes it, with
// ".MID" appended.
void exportMidi(Workspace& ws, const ImfSong& song) {
  const std::optional<std::string> basePath = askLine(ws.console, "Save MIDI file as:", false);
  if (!basePath || basePath->empty()) return;
  if (writeWholeFile(ws.console, *basePath + ".MID", convertImfToMidi(song.songRecords, ws.file.songTempo)))
    ws.notice = "Wrote " + *basePath + ".MID.";
}

// An empty answer (or Esc) keeps the tag as it was; true when a tag was typed.
bool changeTags(Console& con, ImfSong& song) {
  printText(con, "Enter song name:\nMax length:---v\n");
  const std::optional<std::string> name = askLine(con, "", true);
  if (name) song.songName = paddedTag(*name, kSongNameBytes);
  printText(con, "Enter song comment:\nMaximum length:" + std::string(47, '-') + "v\n");
  const std::optional<std::string> comment = askLine(con, "", true);
  if (comment) song.songComment = paddedTag(*comment, kSongCommentBytes);
  if (!name && !comment) return false;
  // The tags are kept as a pair: a name alone would not be stored.
  if (song.songName.empty()) song.songName = paddedTag("", kSongNameBytes);
  if (song.songComment.empty()) song.songComment = paddedTag("", kSongCommentBytes);
  return true;
}

bool songFits(const ImfSong& song) { return song.songType != SongType::LengthWord || fitsLengthWord(song); }

// Esc: the song goes back into the entry; false when it cannot be stored
// (the entry keeps its data) or, when leaving ends the run, the user stays.
bool leaveSong(Workspace& ws, SongEditorEnd end, const Bytes& song, const Bytes& written, bool fits) {
  if (!fits) {
    showNotice(ws.console, kTooLongToStore);
    return true;
  }
  if (end == SongEditorEnd::EndsRun && song != written && !askYesNo(ws.console, "Leave without saving? (y/n)", false))
    return false;
  ws.archive.entries[ws.selection.selectedRow].data = song;
  return true;
}

bool sameSong(const SongEditorState& a, const SongEditorState& b) {
  const ImfSong& x = a.song;
  const ImfSong& y = b.song;
  if (x.songType != y.songType || x.songRecords != y.songRecords || x.songName != y.songName ||
      x.songComment != y.songComment || a.wolfTag.has_value() != b.wolfTag.has_value())
    return false;
  return !a.wolfTag || wolfSongChunkBytes(*a.wolfTag) == wolfSongChunkBytes(*b.wolfTag);
}

// What a command of the editor changes, for the line of its undo.
std::string commandName(char key, int row, SongEditorEnd end) {
  // A lone song file has no entries to name.
  const std::string entry = end == SongEditorEnd::EndsRun ? " of the song" : " of entry " + std::to_string(row);
  switch (key) {
    case '1': return "type" + entry;
    case '2': return "speed" + entry;
    case '3': return "crop" + entry;
    default: return "tags" + entry;
  }
}

// Ctrl+Z and Ctrl+Y in the editor: they take the steps made on this song;
// the line to show (empty when there is no step at all).
std::string takeSongStep(Workspace& ws, SongEditorState& state, bool back) {
  const HistoryStep* next = back ? nextUndo(ws.history) : nextRedo(ws.history);
  if (!next) return "";
  // A step of the list may add or remove the row the editor is on.
  if (!next->songBefore || next->selectionBefore.selectedRow != ws.selection.selectedRow)
    return back ? "The last change is not one of this song's: Ctrl+Z in the list takes it back."
                : "The change to redo is not one of this song's: Ctrl+Y in the list redoes it.";
  const HistoryStep* step = back ? undoChange(ws.history, ws.archive) : redoChange(ws.history, ws.archive);
  state = back ? *step->songBefore : *step->songAfter;
  return (back ? "Undid: " : "Redid: ") + step->what;
}

}  // namespace

void editSong(Workspace& ws, SongEditorEnd end) {
  if (ws.selection.selectedRow < 0 || ws.selection.selectedRow > kMaxEntries) return;
  const int row = ws.selection.selectedRow;
  const Bytes& data = ws.archive.entries[row].data;
  // Wolfenstein 3-D's chunks carry the game's own tag, shown as the song's
  // name and source path; a stub is a song without records.
  SongEditorState state;
  state.wolfTag = parseWolfSongChunk(data);
  ImfSong& song = state.song;
  std::optional<WolfSongChunk>& wolfTag = state.wolfTag;
  if (wolfTag) {
    song.songRecords = wolfTag->records;
    song.songName = wolfTag->fields.name;
    song.songComment = wolfTag->fields.sourcePath;
  } else {
    song = parseSong(data);
  }
  // The song as last written to a file (as opened, for a lone file).
  Bytes written = songBytes(song, wolfTag, false);
  // The duration line and the crop follow every change of the records.
  state.totalTicks = songTotalTicks(song.songRecords);
  std::string stepLine;
  for (;;) {
    drawSongScreen(ws.console, song, state.totalTicks, ws.file.songTempo);
    // The view lies below the row where the commands begin to write.
    const SongView view = songViewAt(song.songRecords, ws.file.songTempo, ws.console.cursorRow + 1);
    drawSongView(ws.console, view);
    if (!stepLine.empty()) printFootMessage(ws.console, stepLine);
    stepLine.clear();
    readKey(ws);
    const char key = upperCase(ws.lastKey)[0];
    if (key == kKeyEsc) {
      if (leaveSong(ws, end, songBytes(song, wolfTag, false), written, songFits(song))) return;
      continue;
    }
    if (key == kKeyUndo || key == kKeyRedo) {
      stepLine = takeSongStep(ws, state, key == kKeyUndo);
      continue;
    }
    // Commands but play write below the boxes as on an empty screen.
    if (key != '6' && key != ' ') eraseSongView(ws.console, view);
    // A mistake leaves the song, and the archive, as before the key.
    EditedState before = editedState(ws);
    const SongEditorState stateBefore = state;
    const bool done = runGuarded(ws.console, ws.file.folder + ws.file.target, [&] {
      switch (key) {
        case '1': changeSongType(ws.console, song); break;
        case '2': stepLine = changeSpeed(ws.console, song); break;
        case '3': {
          const auto markCrop = [&](double start, double end) {
            drawSongScreen(ws.console, song, state.totalTicks, ws.file.songTempo);
            SongMarks marks;
            marks.cropStart = start;
            marks.cropEnd = end;
            drawSongView(ws.console, view, marks);
          };
          stepLine = cropSongData(ws.console, song, state.totalTicks, ws.file.songTempo, markCrop);
          break;
        }
        case '4':
        case 'B':
        case 'R':
        case 'W':
        case 'E':
        case 'S':
        case 'Q':
          if (exportSong(ws, song, wolfTag)) written = songBytes(song, wolfTag, false);
          break;
        case '5':
        case 'T':
          if (changeTags(ws.console, song)) wolfTag.reset();
          break;
        case '6':
        case ' ': playEditedSong(ws, song, wolfTag, view); break;
        case '7':
        case 'M': exportMidi(ws, song); break;
        case '8':
        case '9':
          if (!songFits(song)) {
            showNotice(ws.console, kTooLongToExport);
            break;
          }
          exportSongCapture(ws, songBytes(song, wolfTag, true), key == '8' ? CaptureFormat::Dro : CaptureFormat::Vgm,
                            end == SongEditorEnd::EndsRun);
          break;
        default: break;
      }
    });
    // The line of an export (in the list it would show under the list).
    if (stepLine.empty()) stepLine = ws.notice;
    ws.notice.clear();
    if (!done) {
      restoreEditedState(ws, std::move(before));
      state = stateBefore;
      continue;
    }
    // Each change is in the entry at once, as Esc would store it, and is
    // one step of the history.
    if (sameSong(state, stateBefore)) continue;
    state.totalTicks = songTotalTicks(song.songRecords);
    if (songFits(song)) ws.archive.entries[row].data = songBytes(song, wolfTag, false);
    HistoryStep step;
    step.what = commandName(key, row, end);
    step.selectionBefore = ws.selection;
    step.selectionAfter = ws.selection;
    step.songBefore = stateBefore;
    step.songAfter = state;
    recordChange(ws.history, ws.archive, std::move(step));
  }
}
