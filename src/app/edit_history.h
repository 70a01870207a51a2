// The history behind Ctrl+Z and Ctrl+Y: each step keeps only the entries a
// command changed, as they were before and after it, with the archive's
// counters, so that taking a step back or forth gives the archive a save
// would write byte for byte. The oldest steps go first once the history
// holds kHistorySteps steps or kHistoryBytes bytes.
#pragma once
#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "app/selection.h"
#include "archive/sound_archive.h"
#include "music/imf_song.h"
#include "music/wolf_song_chunk.h"

constexpr size_t kHistorySteps = 200;
constexpr size_t kHistoryBytes = size_t{64} << 20;

struct ArchiveCounters {
  int16_t entryCount = 0;
  int32_t pcCount = 0;
  int32_t firstSong = 0;
  int32_t songCount = 0;
};

struct EntryChange {
  int index = 0;
  SoundEntry before;
  SoundEntry after;
};

// The song editor's working state: the song as edited, the Wolfenstein 3-D
// tag it still keeps, and the tick count of its duration line and crop.
// A song changed in the editor is not always what the entry holds (records
// too long for a length word are not stored), so its steps keep it too.
struct SongEditorState {
  ImfSong song;
  std::optional<WolfSongChunk> wolfTag;
  float totalTicks = 0;
};

struct HistoryStep {
  std::string what;  // what the step changed, as in "priority of entry 3"
  Selection selectionBefore;
  Selection selectionAfter;
  // Only for the steps of the song editor.
  std::optional<SongEditorState> songBefore;
  std::optional<SongEditorState> songAfter;
  // Filled by recordChange.
  ArchiveCounters countersBefore;
  ArchiveCounters countersAfter;
  std::vector<EntryChange> entries;
  size_t bytes = 0;
  uint64_t serial = 0;
};

struct EditHistory {
  std::deque<HistoryStep> undoSteps;   // the oldest first
  std::vector<HistoryStep> redoSteps;  // the next to redo last
  // The archive as the last step left it: a change is what differs from it.
  SoundArchive seen;
  size_t bytes = 0;  // of the steps, both ways
  size_t stepLimit = kHistorySteps;
  size_t byteLimit = kHistoryBytes;
  uint64_t nextSerial = 0;
};

// An empty history on the archive as it is.
void startHistory(EditHistory& history, const SoundArchive& archive);

// Makes a step of everything that differs between the archive and the one
// the history last saw, with the description, the selections and song
// states of `step`; the steps that were undone are then gone. A step is made
// also without a difference when it carries song states. False when nothing
// was recorded.
bool recordChange(EditHistory& history, const SoundArchive& archive, HistoryStep step);

// The step Ctrl+Z would take back, or Ctrl+Y would make again; nullptr when
// there is none.
const HistoryStep* nextUndo(const EditHistory& history);
const HistoryStep* nextRedo(const EditHistory& history);
// Takes the last step back on the archive (or makes the last undone step
// again) and returns it; nullptr, with the archive untouched, when there is
// none.
const HistoryStep* undoChange(EditHistory& history, SoundArchive& archive);
const HistoryStep* redoChange(EditHistory& history, SoundArchive& archive);

// The serial number the next step will get.
uint64_t historyMark(const EditHistory& history);
// After a command that failed and was put back: forgets the steps it made
// (those from `mark` on) and takes the archive, as put back, as seen.
void forgetChangesSince(EditHistory& history, uint64_t mark, const SoundArchive& archive);

// The bytes a step holds: its entries before and after, its song states and
// its description, with the records themselves.
size_t stepBytes(const HistoryStep& step);
