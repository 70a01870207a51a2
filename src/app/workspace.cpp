#include "app/workspace.h"

#include <algorithm>
#include <utility>

#include "console/dialogs.h"
#include "platform/exit_cleanup.h"

void readKey(Workspace& ws) {
  ws.lastKey.clear();
  ws.lastKey = readKeyText(ws.console);
}

std::string shownPath(const OpenedFile& file) {
  // A workspace not filled from a command line shows its program paths.
  if (file.shownName.empty()) return file.folder + file.target;
  return file.shownFolder + file.shownName;
}

bool sameArchive(const SoundArchive& a, const SoundArchive& b) {
  if (a.entryCount != b.entryCount || a.pcCount != b.pcCount || a.firstSong != b.firstSong ||
      a.songCount != b.songCount)
    return false;
  const int count = std::clamp<int>(a.entryCount, 0, static_cast<int>(a.entries.size()));
  for (int i = 0; i < count; ++i) {
    const SoundEntry& x = a.entries[static_cast<size_t>(i)];
    const SoundEntry& y = b.entries[static_cast<size_t>(i)];
    if (x.data != y.data || x.priority != y.priority || x.name != y.name || x.instrument != y.instrument) return false;
  }
  return true;
}

bool hasUnsavedChanges(const Workspace& ws) { return !sameArchive(ws.archive, ws.savedArchive); }

void markSaved(Workspace& ws) { ws.savedArchive = ws.archive; }

std::string windowTitle(const std::string& fileName, bool unsaved) {
  return (unsaved ? "*" : "") + fileName + " \u2014 Ombrelix";
}

EditedState editedState(Workspace& ws) {
  EditedState state{{}, ws.selection, ws.clips, ws.archive, ws.instrumentValues};
  // The opened file's bytes are read at the start and never changed: they
  // stay out of the copy.
  Bytes bytes = std::move(ws.file.fileBytes);
  state.file = ws.file;
  ws.file.fileBytes = std::move(bytes);
  return state;
}

void restoreEditedState(Workspace& ws, EditedState state) {
  Bytes bytes = std::move(ws.file.fileBytes);
  ws.file = std::move(state.file);
  ws.file.fileBytes = std::move(bytes);
  ws.selection = state.selection;
  ws.clips = std::move(state.clips);
  ws.archive = std::move(state.archive);
  ws.instrumentValues = state.instrumentValues;
}

void cleanUp(Workspace& ws) {
  removePlayerFiles(ws.player);
  // A song still playing when the run ends (a key read in the middle of it
  // ended the program) stops here.
  runExitCleanup();
  closeConsole(ws.console);
}
