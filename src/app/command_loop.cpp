#include "app/command_loop.h"

#include <algorithm>
#include <utility>

#include "app/errors.h"
#include "app/save_archive.h"
#include "app/workspace.h"
#include "console/dialogs.h"
#include "player/player.h"
#include "screens/export.h"
#include "screens/field_editor.h"
#include "screens/game_trial_run.h"
#include "screens/import.h"
#include "screens/song_editor.h"
#include "screens/sound_list_screen.h"

namespace {

bool confirm(Workspace& ws, const std::string& warning) {
  printText(ws.console, warning);
  readKey(ws);
  return ws.lastKey == "\r";
}

void moveSelection(Selection& selection, int entryCount, char key) {
  int16_t& row = selection.selectedRow;
  int16_t& col = selection.selectedColumn;
  if (col < 3) {
    if (key == kKeyUp && row > 0) --row;
    if (key == kKeyDown && row < entryCount - 1) ++row;
    if (key == kKeyLeft && col > 0) --col;
    if (key == kKeyRight) ++col;
    return;
  }
  if (key == kKeyUp && col > 4) col -= 2;
  if (key == kKeyDown && col < 18) col += 2;
  if (key == kKeyLeft) col = (col % 2 == 0) ? col - 1 : 2;
  if (key == kKeyRight && col % 2 == 1) ++col;
}

void copy(const SoundArchive& archive, const GameSoundNames* gameNames, const Selection& selection,
          Clipboards& clips) {
  const SoundEntry& e = archive.entries[std::clamp<int>(selection.selectedRow, 0, kMaxEntries)];
  if (e.data.empty()) return;
  const int col = selection.selectedColumn;
  if (col == 0) {
    const bool song = selection.selectedRow >= archive.firstSong;
    (song ? clips.songClip : clips.soundClip) = e.data;
    clips.lastFilled = song ? ClipKind::Song : ClipKind::Sound;
    clips.importedPriority = clips.importedName = clips.importedInstrument = false;
  } else if (col == 1) {
    clips.priorityClip = e.priority;
    clips.lastFilled = ClipKind::Priority;
  } else if (col == 2) {
    // The name as shown: a game's name copied this way is written into the
    // entry it is pasted on.
    const ShownName shown = shownEntryName(gameNames, selection.selectedRow, archive);
    clips.nameClip = shown.fromGame ? shown.text + Bytes(1, '\0') : e.name;
    clips.lastFilled = ClipKind::Name;
  } else if (!e.instrument.empty()) {
    clips.instrumentClip = e.instrument;
    clips.lastFilled = ClipKind::Instrument;
  }
}

// The field a clipboard fills, as the lines of a paste name it.
std::string clipFieldName(ClipKind kind) {
  switch (kind) {
    case ClipKind::Sound: return "sound";
    case ClipKind::Song: return "song";
    case ClipKind::Priority: return "priority";
    case ClipKind::Name: return "name";
    case ClipKind::Instrument: return "instrument";
    case ClipKind::None: break;
  }
  return "";
}

// V: the clipboard filled last goes into the field it belongs to, whatever
// column is selected; the line says what was pasted, or why nothing was.
std::string paste(Workspace& ws) {
  SoundArchive& a = ws.archive;
  const Clipboards& clips = ws.clips;
  const int row = ws.selection.selectedRow;
  SoundEntry& e = a.entries[std::clamp<int>(row, 0, kMaxEntries)];
  const std::string entry = " into entry " + std::to_string(row) + ".";
  const ClipKind kind = clips.lastFilled;
  if (kind == ClipKind::None) return "There is nothing to paste: C copies the selected field, I imports a file.";
  if (kind == ClipKind::Song) {
    if (row < 2 * a.pcCount)
      return "The clipboard holds a song: V pastes it on a song row or on a reserved row.";
    if (row >= a.firstSong) {
      e.data = clips.songClip;
      return "Pasted the song" + entry;
    }
    if (!confirm(ws, "You are going to paste a new IMF song into this soundfile,\n"
                     "press enter to continue or any other key to abort.\n"))
      return "Nothing was pasted.";
    insertSongBeforeFirst(a, clips.songClip);
    return "Pasted the song as entry " + std::to_string(a.firstSong) + ", a new song.";
  }
  if (row >= 2 * a.pcCount)
    return std::string("The clipboard holds ") + (kind == ClipKind::Instrument ? "an " : "a ") + clipFieldName(kind) +
           ": V pastes it on a sound row.";
  switch (kind) {
    case ClipKind::Sound:
      e.data = clips.soundClip;
      // An imported sound comes with what its file held besides the data.
      if (clips.importedPriority) e.priority = clips.priorityClip;
      if (clips.importedName) e.name = clips.nameClip;
      if (clips.importedInstrument && !clips.instrumentClip.empty()) e.instrument = clips.instrumentClip;
      break;
    case ClipKind::Priority: e.priority = clips.priorityClip; break;
    case ClipKind::Name: e.name = clips.nameClip; break;
    default:
      if (clips.instrumentClip.size() >= kInstrumentBytes) {
        e.instrument = clips.instrumentClip;
      } else {
        // An instrument file's bytes (SBI has no block): the entry keeps the
        // bytes the clipboard does not hold, its block among them.
        Bytes merged = e.instrument;
        merged.resize(std::max(merged.size(), static_cast<size_t>(kInstrumentBytes)), '\0');
        merged.replace(0, clips.instrumentClip.size(), clips.instrumentClip);
        e.instrument = merged;
      }
      break;
  }
  return "Pasted the " + clipFieldName(kind) + entry;
}

bool movesTheSelectionOnly(char k) {
  switch (k) {
    case kKeyUp:
    case kKeyDown:
    case kKeyLeft:
    case kKeyRight:
    case kKeyPageUp:
    case kKeyPageDown:
    case kKeyHome:
    case kKeyEnd:
    case 'A': return true;
    default: return false;
  }
}

// Esc: leaves at once, or after a yes when a save would write something new.
void leave(Workspace& ws) {
  if (!hasUnsavedChanges(ws) || askYesNo(ws.console, "Leave without saving? (y/n)", false)) exitProgram();
}

// The field a column names, for the line of an undo.
std::string fieldName(int column, bool songRow) {
  if (songRow) return "song";
  if (column == 0) return "sound";
  if (column == 1) return "priority";
  if (column == 2) return "name";
  return "instrument";
}

// What a command changed, as the line of its undo or redo names it. `before`
// is the state the command started from; ws is the state it left.
std::string changeName(char k, const EditedState& before, const Workspace& ws) {
  const SoundArchive& was = before.archive;
  const int row = before.selection.selectedRow;
  const bool songRow = row >= was.firstSong;
  const std::string entry = " of entry " + std::to_string(row);
  switch (k) {
    case kKeyDelete:
    case 'D':
      if (ws.file.soundForm == SoundForm::Byte)
        return "removal of the first song, entry " + std::to_string(was.firstSong);
      return "removal of entry " + std::to_string(was.entryCount - 1);
    case kKeyInsert: return "new sound as entry " + std::to_string(was.entryCount);
    case 'V':
      if (row >= 2 * was.pcCount && !songRow) return "song pasted as entry " + std::to_string(ws.archive.firstSong);
      return "paste over the " + clipFieldName(before.clips.lastFilled) + entry;
    case kKeyEnter:
    case 'N':
    case 'P': {
      // N and P have chosen the column by now.
      const int column = ws.selection.selectedColumn;
      if (!songRow && column >= 3) return "AdLib value " + std::to_string(column - 2) + entry;
      return fieldName(column, songRow) + entry;
    }
    default: return "change" + entry;
  }
}

// Ctrl+Z and Ctrl+Y: the archive one step back or forth, the selection on
// the field the step changed, and a line saying so. Nothing happens without
// a step to take.
void takeStep(Workspace& ws, bool back) {
  const HistoryStep* step = back ? undoChange(ws.history, ws.archive) : redoChange(ws.history, ws.archive);
  if (!step) return;
  ws.selection = back ? step->selectionBefore : step->selectionAfter;
  ws.notice = (back ? "Undid: " : "Redid: ") + step->what;
}

void save(Workspace& ws, SaveMode mode) {
  const SaveReport report = saveArchive(ws.console, ws.file, ws.archive, mode);
  if (report.saved) markSaved(ws);
  ws.notice = report.notice;
}

// Carries out the command of one key (upper case).
void carryOut(Workspace& ws, char k) {
  SoundArchive& a = ws.archive;
  Selection& sel = ws.selection;
  const bool soundRow = sel.selectedRow < 2 * a.pcCount;
  const bool songRow = sel.selectedRow >= a.firstSong;
  switch (k) {
    case kKeyDelete:
    case 'D':
      if (ws.file.soundForm == SoundForm::Byte) {
        if (confirm(ws, "You are about to delete the first IMF song in this archive, this will reduce the"
                        "number of music files by 1. Press enter to continue or any other key to abort.\n"))
          removeFirstSong(a);
      } else if (confirm(ws, "You are about to delete the last sound in this archive, reducing the total\n"
                             "number of sounds by 1. Press enter to continue or any other key to abort.\n")) {
        removeLastSound(a);
        // The selection stays on the archive when its row was the one removed.
        if (sel.selectedRow >= a.entryCount) sel.selectedRow = static_cast<int16_t>(std::max(0, a.entryCount - 1));
      }
      break;
    case kKeyInsert:
      if (ws.file.soundForm == SoundForm::Word &&
          confirm(ws, "You are about to add a sound to the end of this archive, increasing the\n"
                      "number of sounds by 1. Press enter to continue or any other key to abort.\n"))
        appendSound(a);
      break;
    case kKeyUp:
    case kKeyDown:
    case kKeyLeft:
    case kKeyRight: moveSelection(sel, a.entryCount, k); break;
    case kKeyPageUp:
      if (sel.selectedRow > 10) sel.selectedRow -= 10;
      break;
    case kKeyPageDown:
      if (sel.selectedRow < a.entryCount - 10) sel.selectedRow += 10;
      break;
    case kKeyHome: sel.selectedRow = 0; break;
    case kKeyEnd: sel.selectedRow = static_cast<int16_t>(std::max(0, a.entryCount - 1)); break;
    case ' ':
      if (soundRow) playSound(ws.console, ws.player, playRequestFor(a, sel.selectedRow, ws.file.soundForm));
      if (songRow) playSong(ws.console, ws.player, a.entries[sel.selectedRow].data, ws.file.songTempo);
      break;
    case kKeyEsc: leave(ws); break;
    case 'A': sel.selectedColumn = 3; break;
    case kKeyEnter:
    case 'N':
    case 'P':
      if (soundRow) editField(ws);
      if (sel.selectedRow >= a.firstSong) editSong(ws);
      break;
    case 'B':
    case 'R':
    case 'W':
      if (soundRow)
        exportSounds(ws, k == 'B' ? ExportMode::BitmapFile : k == 'R' ? ExportMode::RawFile : ExportMode::WaveFile);
      if (songRow) exportSounds(ws, ExportMode::SongFile);
      break;
    case 'L':
      if (soundRow || songRow) exportSounds(ws, ExportMode::RecordingFile);
      break;
    case 'O': exportCaptureOrInstrument(ws); break;
    case 'C': copy(a, ws.gameNames, sel, ws.clips); break;
    case 'E': exportSounds(ws, ExportMode::AskAll); break;
    case 'I': importSound(ws); break;
    case 'S': save(ws, SaveMode::SaveAs); break;
    case 'Q': save(ws, SaveMode::Quick); break;
    case 'G': tryInGame(ws); break;
    case 'V': ws.notice = paste(ws); break;
    case 'X': ws.clips = Clipboards{}; break;
    default: break;
  }
}

}  // namespace

void commandLoop(Workspace& ws) {
  SoundArchive& a = ws.archive;
  Selection& sel = ws.selection;
  sel.selectedRow = 0;
  if (soundFormOf(ws.file.archiveType) == SoundForm::Byte) ws.file.soundForm = SoundForm::Byte;
  markSaved(ws);
  startHistory(ws.history, a);
  for (;;) {
    drawSoundList(ws);
    setWindowTitle(ws.console, windowTitle(ws.file.shownName, hasUnsavedChanges(ws)));
    ws.notice.clear();
    readKey(ws);
    const std::string key = upperCase(ws.lastKey);
    const char k = key.empty() ? '\xFF' : key[0];
    // A mistake shows its message and leaves everything as before the key.
    // The keys that only move the selection change nothing else, and the
    // whole state is not copied for them.
    const std::string fileName = ws.file.folder + ws.file.target;
    if (k == kKeyUndo || k == kKeyRedo) {
      takeStep(ws, k == kKeyUndo);
    } else if (movesTheSelectionOnly(k)) {
      const Selection before = sel;
      if (!runGuarded(ws.console, fileName, [&] { carryOut(ws, k); })) sel = before;
    } else {
      // Every command that changed the archive is one step of the history;
      // the song editor makes a step of each of its own commands.
      EditedState before = editedState(ws);
      const uint64_t mark = historyMark(ws.history);
      if (runGuarded(ws.console, fileName, [&] { carryOut(ws, k); })) {
        HistoryStep step;
        step.what = changeName(k, before, ws);
        step.selectionBefore = before.selection;
        step.selectionAfter = sel;
        recordChange(ws.history, a, std::move(step));
      } else {
        restoreEditedState(ws, std::move(before));
        forgetChangesSince(ws.history, mark, a);
      }
    }
    if (sel.selectedColumn > 19) sel.selectedColumn = 19;
    if (sel.selectedRow >= 2 * a.pcCount) sel.selectedColumn = 0;
    if (sel.selectedRow < a.pcCount) sel.selectedColumn = static_cast<int16_t>(sel.selectedColumn % 3);
  }
}
