#include "app/edit_history.h"

#include <utility>

namespace {

ArchiveCounters countersOf(const SoundArchive& a) { return {a.entryCount, a.pcCount, a.firstSong, a.songCount}; }

bool sameCounters(const ArchiveCounters& x, const ArchiveCounters& y) {
  return x.entryCount == y.entryCount && x.pcCount == y.pcCount && x.firstSong == y.firstSong &&
         x.songCount == y.songCount;
}

void setCounters(SoundArchive& a, const ArchiveCounters& c) {
  a.entryCount = c.entryCount;
  a.pcCount = c.pcCount;
  a.firstSong = c.firstSong;
  a.songCount = c.songCount;
}

bool sameEntry(const SoundEntry& x, const SoundEntry& y) {
  return x.priority == y.priority && x.data == y.data && x.name == y.name && x.instrument == y.instrument;
}

size_t entryBytes(const SoundEntry& e) {
  return sizeof(SoundEntry) + e.data.size() + e.name.size() + e.instrument.size();
}

size_t songStateBytes(const std::optional<SongEditorState>& s) {
  if (!s) return 0;
  size_t n = sizeof(SongEditorState) + s->song.songRecords.size() + s->song.songName.size() +
             s->song.songComment.size();
  if (s->wolfTag)
    n += s->wolfTag->records.size() + s->wolfTag->tag.size() + s->wolfTag->fields.name.size() +
         s->wolfTag->fields.sourcePath.size();
  return n;
}

// Puts one side of a step into the archive and into what the history has seen.
void applySide(EditHistory& h, SoundArchive& archive, const HistoryStep& step, bool after) {
  for (const EntryChange& c : step.entries) {
    const SoundEntry& e = after ? c.after : c.before;
    archive.entries[static_cast<size_t>(c.index)] = e;
    h.seen.entries[static_cast<size_t>(c.index)] = e;
  }
  const ArchiveCounters& counters = after ? step.countersAfter : step.countersBefore;
  setCounters(archive, counters);
  setCounters(h.seen, counters);
}

void dropOldest(EditHistory& h) {
  // The newest step stays whatever it holds: a single change can always be undone.
  while (h.undoSteps.size() > 1 && (h.undoSteps.size() > h.stepLimit || h.bytes > h.byteLimit)) {
    h.bytes -= h.undoSteps.front().bytes;
    h.undoSteps.pop_front();
  }
}

}  // namespace

size_t stepBytes(const HistoryStep& step) {
  size_t n = sizeof(HistoryStep) + step.what.size() + songStateBytes(step.songBefore) + songStateBytes(step.songAfter);
  for (const EntryChange& c : step.entries) n += sizeof(EntryChange) + entryBytes(c.before) + entryBytes(c.after);
  return n;
}

void startHistory(EditHistory& history, const SoundArchive& archive) {
  history.undoSteps.clear();
  history.redoSteps.clear();
  history.bytes = 0;
  history.seen = archive;
}

bool recordChange(EditHistory& history, const SoundArchive& archive, HistoryStep step) {
  step.countersBefore = countersOf(history.seen);
  step.countersAfter = countersOf(archive);
  step.entries.clear();
  for (size_t i = 0; i < archive.entries.size(); ++i) {
    const SoundEntry& was = history.seen.entries[i];
    const SoundEntry& now = archive.entries[i];
    if (sameEntry(was, now)) continue;
    step.entries.push_back({static_cast<int>(i), was, now});
    history.seen.entries[i] = now;
  }
  setCounters(history.seen, step.countersAfter);
  if (step.entries.empty() && sameCounters(step.countersBefore, step.countersAfter) && !step.songBefore &&
      !step.songAfter)
    return false;
  for (const HistoryStep& undone : history.redoSteps) history.bytes -= undone.bytes;
  history.redoSteps.clear();
  step.bytes = stepBytes(step);
  step.serial = history.nextSerial++;
  history.bytes += step.bytes;
  history.undoSteps.push_back(std::move(step));
  dropOldest(history);
  return true;
}

const HistoryStep* nextUndo(const EditHistory& history) {
  return history.undoSteps.empty() ? nullptr : &history.undoSteps.back();
}

const HistoryStep* nextRedo(const EditHistory& history) {
  return history.redoSteps.empty() ? nullptr : &history.redoSteps.back();
}

const HistoryStep* undoChange(EditHistory& history, SoundArchive& archive) {
  if (history.undoSteps.empty()) return nullptr;
  history.redoSteps.push_back(std::move(history.undoSteps.back()));
  history.undoSteps.pop_back();
  applySide(history, archive, history.redoSteps.back(), false);
  return &history.redoSteps.back();
}

const HistoryStep* redoChange(EditHistory& history, SoundArchive& archive) {
  if (history.redoSteps.empty()) return nullptr;
  history.undoSteps.push_back(std::move(history.redoSteps.back()));
  history.redoSteps.pop_back();
  applySide(history, archive, history.undoSteps.back(), true);
  return &history.undoSteps.back();
}

uint64_t historyMark(const EditHistory& history) { return history.nextSerial; }

void forgetChangesSince(EditHistory& history, uint64_t mark, const SoundArchive& archive) {
  while (!history.undoSteps.empty() && history.undoSteps.back().serial >= mark) {
    history.bytes -= history.undoSteps.back().bytes;
    history.undoSteps.pop_back();
  }
  history.seen = archive;
}
