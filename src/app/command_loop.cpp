#include "app/command_loop.h"

#include <algorithm>

#include "app/errors.h"
#include "app/workspace.h"
#include "archive/audio_formats.h"
#include "console/dialogs.h"
#include "exchange/export.h"
#include "exchange/import.h"
#include "music/song_editor.h"
#include "player/player.h"
#include "screens/field_editor.h"
#include "screens/sound_list_screen.h"

namespace {

SoundEntry& selectedEntry(Workspace& ws) {
  return ws.archive.entries[std::clamp<int>(ws.selection.selectedRow, 0, kMaxEntries)];
}

bool confirm(Workspace& ws, const std::string& warning) {
  printText(ws.console, warning);
  readKey(ws);
  return ws.lastKey == "\r";
}

void move(Workspace& ws, char key) {
  const SoundArchive& a = ws.archive;
  int16_t& row = ws.selection.selectedRow;
  int16_t& col = ws.selection.selectedColumn;
  if (col < 3) {
    if (key == kKeyUp && row > 0) --row;
    if (key == kKeyDown && row < a.entryCount - 1) ++row;
    if (key == kKeyLeft && col > 0) --col;
    if (key == kKeyRight) ++col;
    return;
  }
  if (key == kKeyUp && col > 4) col -= 2;
  if (key == kKeyDown && col < 18) col += 2;
  if (key == kKeyLeft) col = (col % 2 == 0) ? col - 1 : 2;
  if (key == kKeyRight && col % 2 == 1) ++col;
}

void copy(Workspace& ws) {
  const SoundEntry& e = selectedEntry(ws);
  if (e.data.empty()) return;
  const int col = ws.selection.selectedColumn;
  if (col == 0) {
    (ws.selection.selectedRow >= ws.archive.firstSong ? ws.clips.songClip : ws.clips.soundClip) = e.data;
  } else if (col == 1) {
    ws.clips.priorityClip = e.priority;
  } else if (col == 2) {
    ws.clips.nameClip = e.name;
  } else if (!e.instrument.empty()) {
    ws.clips.instrumentClip = e.instrument;
  }
}

void paste(Workspace& ws) {
  SoundArchive& a = ws.archive;
  SoundEntry& e = selectedEntry(ws);
  const int row = ws.selection.selectedRow;
  if (row < 2 * a.pcCount) {
    const int col = ws.selection.selectedColumn;
    if (col == 0) {
      if (!ws.clips.soundClip.empty()) e.data = ws.clips.soundClip;
    } else if (col == 1) {
      e.priority = ws.clips.priorityClip;
    } else if (col == 2) {
      e.name = ws.clips.nameClip;
    } else if (!ws.clips.instrumentClip.empty()) {
      e.instrument = ws.clips.instrumentClip;
    }
  } else if (row < a.firstSong) {
    if (!ws.clips.songClip.empty() &&
        confirm(ws, "You are going to paste a new IMF song into this soundfile,\n"
                    "press enter to continue or any other key to abort.\n"))
      insertSongBeforeFirst(a, ws.clips.songClip);
  } else if (!ws.clips.songClip.empty()) {
    e.data = ws.clips.songClip;
  }
}

}  // namespace

void commandLoop(Workspace& ws) {
  SoundArchive& a = ws.archive;
  ws.selection.selectedRow = 0;
  const ArchiveType t = ws.file.archiveType;
  if (t == ArchiveType::AudioPlain || t == ArchiveType::AudioHuffman || t == ArchiveType::AudioPassThrough ||
      t == ArchiveType::ShortData)
    ws.file.soundForm = SoundForm::Byte;
  for (;;) {
    drawSoundList(ws);
    readKey(ws);
    const std::string key = upperCase(ws.lastKey);
    const char k = key.empty() ? '\xFF' : key[0];
    const bool soundRow = ws.selection.selectedRow < 2 * a.pcCount;
    const bool songRow = ws.selection.selectedRow >= a.firstSong;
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
          if (ws.selection.selectedRow >= a.entryCount) ws.selection.selectedRow = static_cast<int16_t>(std::max(0, a.entryCount - 1));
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
      case kKeyRight: move(ws, k); break;
      case kKeyPageUp:
        if (ws.selection.selectedRow > 10) ws.selection.selectedRow -= 10;
        break;
      case kKeyPageDown:
        if (ws.selection.selectedRow < a.entryCount - 10) ws.selection.selectedRow += 10;
        break;
      case kKeyHome: ws.selection.selectedRow = 0; break;
      case kKeyEnd: ws.selection.selectedRow = static_cast<int16_t>(std::max(0, a.entryCount - 1)); break;
      case ' ':
        if (soundRow) playSound(ws.console, ws.player, buildPlaySound(ws.archive, ws.selection.selectedRow, ws.file.soundForm));
        break;
      case kKeyEsc: exitProgram();
      case 'A': ws.selection.selectedColumn = 3; break;
      case kKeyEnter:
      case 'N':
      case 'P':
        if (soundRow) editField(ws);
        if (ws.selection.selectedRow >= a.firstSong) editSong(ws);
        break;
      case 'B':
      case 'R':
      case 'W':
        if (soundRow) exportSounds(ws, k == 'B' ? ExportMode::BitmapFile : k == 'R' ? ExportMode::RawFile : ExportMode::WaveFile);
        if (songRow) exportSounds(ws, ExportMode::SongFile);
        break;
      case 'C': copy(ws); break;
      case 'E': exportSounds(ws, ExportMode::AskAll); break;
      case 'I': importSound(ws); break;
      case 'S': saveArchive(ws, SaveMode::SaveAs); break;
      case 'Q': saveArchive(ws, SaveMode::Quick); break;
      case 'V': paste(ws); break;
      case 'X':
        ws.clips.soundClip.clear();
        ws.clips.songClip.clear();
        ws.clips.priorityClip = 0;
        ws.clips.nameClip.clear();
        ws.clips.instrumentClip.clear();
        break;
      default: break;
    }
    if (ws.selection.selectedColumn > 19) ws.selection.selectedColumn = 19;
    if (ws.selection.selectedRow >= 2 * a.pcCount) ws.selection.selectedColumn = 0;
    if (ws.selection.selectedRow < a.pcCount) ws.selection.selectedColumn = static_cast<int16_t>(ws.selection.selectedColumn % 3);
  }
}
