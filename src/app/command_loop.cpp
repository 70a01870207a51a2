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
  return ws.archive.entries[std::clamp<int>(ws.selectedRow, 0, kMaxEntries)];
}

bool confirm(Workspace& ws, const std::string& warning) {
  printText(ws.console, warning);
  readKey(ws);
  return ws.lastKey == "\r";
}

void move(Workspace& ws, char key) {
  const SoundArchive& a = ws.archive;
  int16_t& row = ws.selectedRow;
  int16_t& col = ws.selectedColumn;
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
  const int col = ws.selectedColumn;
  if (col == 0) {
    (ws.selectedRow >= ws.archive.firstSong ? ws.songClip : ws.soundClip) = e.data;
  } else if (col == 1) {
    ws.priorityClip = e.priority;
  } else if (col == 2) {
    ws.nameClip = e.name;
  } else if (!e.instrument.empty()) {
    ws.instrumentClip = e.instrument;
  }
}

void paste(Workspace& ws) {
  SoundArchive& a = ws.archive;
  SoundEntry& e = selectedEntry(ws);
  const int row = ws.selectedRow;
  if (row < 2 * a.pcCount) {
    const int col = ws.selectedColumn;
    if (col == 0) {
      if (!ws.soundClip.empty()) e.data = ws.soundClip;
    } else if (col == 1) {
      e.priority = ws.priorityClip;
    } else if (col == 2) {
      e.name = ws.nameClip;
    } else if (!ws.instrumentClip.empty()) {
      e.instrument = ws.instrumentClip;
    }
  } else if (row < a.firstSong) {
    if (!ws.songClip.empty() &&
        confirm(ws, "You are going to paste a new IMF song into this soundfile,\n"
                    "press enter to continue or any other key to abort.\n"))
      insertSongBeforeFirst(a, ws.songClip);
  } else if (!ws.songClip.empty()) {
    e.data = ws.songClip;
  }
}

}  // namespace

void commandLoop(Workspace& ws) {
  SoundArchive& a = ws.archive;
  ws.selectedRow = 0;
  const ArchiveType t = ws.archiveType;
  if (t == ArchiveType::AudioPlain || t == ArchiveType::AudioHuffman || t == ArchiveType::AudioPassThrough ||
      t == ArchiveType::ShortData)
    ws.soundForm = SoundForm::Byte;
  for (;;) {
    drawSoundList(ws);
    readKey(ws);
    const std::string key = upperCase(ws.lastKey);
    const char k = key.empty() ? '\xFF' : key[0];
    const bool soundRow = ws.selectedRow < 2 * a.pcCount;
    const bool songRow = ws.selectedRow >= a.firstSong;
    switch (k) {
      case kKeyDelete:
      case 'D':
        if (ws.soundForm == SoundForm::Byte) {
          if (confirm(ws, "You are about to delete the first IMF song in this archive, this will reduce the"
                          "number of music files by 1. Press enter to continue or any other key to abort.\n"))
            removeFirstSong(a);
        } else if (confirm(ws, "You are about to delete the last sound in this archive, reducing the total\n"
                               "number of sounds by 1. Press enter to continue or any other key to abort.\n")) {
          removeLastSound(a);
          // The selection stays on the archive when its row was the one removed.
          if (ws.selectedRow >= a.entryCount) ws.selectedRow = static_cast<int16_t>(std::max(0, a.entryCount - 1));
        }
        break;
      case kKeyInsert:
        if (ws.soundForm == SoundForm::Word &&
            confirm(ws, "You are about to add a sound to the end of this archive, increasing the\n"
                        "number of sounds by 1. Press enter to continue or any other key to abort.\n"))
          appendSound(a);
        break;
      case kKeyUp:
      case kKeyDown:
      case kKeyLeft:
      case kKeyRight: move(ws, k); break;
      case kKeyPageUp:
        if (ws.selectedRow > 10) ws.selectedRow -= 10;
        break;
      case kKeyPageDown:
        if (ws.selectedRow < a.entryCount - 10) ws.selectedRow += 10;
        break;
      case kKeyHome: ws.selectedRow = 0; break;
      case kKeyEnd: ws.selectedRow = static_cast<int16_t>(std::max(0, a.entryCount - 1)); break;
      case ' ':
        if (soundRow) playSelected(ws);
        break;
      case kKeyEsc: exitProgram();
      case 'A': ws.selectedColumn = 3; break;
      case kKeyEnter:
      case 'N':
      case 'P':
        if (soundRow) editField(ws);
        if (ws.selectedRow >= a.firstSong) editSong(ws);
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
        ws.soundClip.clear();
        ws.songClip.clear();
        ws.priorityClip = 0;
        ws.nameClip.clear();
        ws.instrumentClip.clear();
        break;
      default: break;
    }
    if (ws.selectedColumn > 19) ws.selectedColumn = 19;
    if (ws.selectedRow >= 2 * a.pcCount) ws.selectedColumn = 0;
    if (ws.selectedRow < a.pcCount) ws.selectedColumn = static_cast<int16_t>(ws.selectedColumn % 3);
  }
}
