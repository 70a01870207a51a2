// The graph editor of one PC speaker sound: a window of 78 samples, each a
// short stroke whose height is its tone value, edited on a byte-form working
// copy that goes back into the entry only on Enter or Space.
#include "screens/pc_sound_editor.h"

#include <algorithm>
#include <cstddef>

#include "app/workspace.h"
#include "archive/audio_formats.h"
#include "console/dialogs.h"
#include "player/player.h"
#include "screens/pc_sound_editing.h"

namespace {

// The row below the help box that names the tone under the cursor.
constexpr int kToneLineRow = 27;

SoundEntry& selectedEntry(Workspace& ws) {
  return ws.archive.entries[static_cast<size_t>(std::clamp<int>(ws.selection.selectedRow, 0, kMaxEntries))];
}

int64_t lengthOf(const PcEditState& s) { return static_cast<int64_t>(s.workSamples.size()); }

// The first cursor - 1 samples, w, and the samples after the cursor; past the
// end this appends w. `words` are the source words of w.
void replaceAtCursor(PcEditState& s, const Bytes& w, const std::vector<std::optional<uint16_t>>& words) {
  const size_t keep = static_cast<size_t>(std::clamp<int64_t>(s.cursor - 1, 0, lengthOf(s)));
  s.workSamples = sliceBytes(s.workSamples, 0, s.cursor - 1) + w + sliceFrom(s.workSamples, s.cursor);
  std::vector<std::optional<uint16_t>> after;
  if (keep + 1 < s.sourceWords.size())
    after.assign(s.sourceWords.begin() + static_cast<std::ptrdiff_t>(keep + 1), s.sourceWords.end());
  s.sourceWords.resize(keep);
  s.sourceWords.insert(s.sourceWords.end(), words.begin(), words.end());
  s.sourceWords.insert(s.sourceWords.end(), after.begin(), after.end());
  s.edited = true;
}

// A changed sample loses its source word.
void setPen(PcEditState& s, int value) {
  s.penValue = value;
  replaceAtCursor(s, Bytes(1, static_cast<char>(value)), {std::nullopt});
}

// Deleting the only sample, or End on an empty sound, would put the cursor on
// position 0, left of the sound; it stays on the first position instead.
void keepCursorOnSound(PcEditState& s) {
  if (s.cursor < 1) s.cursor = 1;
}

}  // namespace

PcEditState openPcEdit(const Bytes& data, SoundForm soundForm) {
  PcEditState s;
  s.savedData = data;
  s.workSamples = dropLast(soundForm == SoundForm::Byte ? data : pcWordsToBytes(data), 1);
  if (soundForm == SoundForm::Word)
    for (size_t i = 0; i < s.workSamples.size(); ++i)
      s.sourceWords.push_back(static_cast<uint16_t>(readU16(data, static_cast<int64_t>(2 * i))));
  s.cursor = 1;
  s.penValue = sampleAt(s, 1);
  return s;
}

int64_t firstShownSample(int64_t cursor, int64_t length) {
  int64_t first = cursor <= 39 ? 1 : cursor - 38;
  if (first > length - (kGraphColumns - 1)) first = length - (kGraphColumns - 2);
  if (first < 1) first = 1;
  return first;
}

int sampleAt(const PcEditState& s, int64_t position) { return byteAt(s.workSamples, position - 1); }

PcEditAction applyPcEditKey(PcEditState& s, char key) {
  s.sourceWords.resize(s.workSamples.size());
  s.penValue = sampleAt(s, s.cursor);
  const int pen = s.penValue;
  switch (key) {
    case kKeyDelete:
    case 'D':
      if (s.cursor >= 1 && s.cursor <= lengthOf(s)) {
        s.workSamples.erase(static_cast<size_t>(s.cursor - 1), 1);
        s.sourceWords.erase(s.sourceWords.begin() + static_cast<std::ptrdiff_t>(s.cursor - 1));
        s.edited = true;
      }
      if (s.cursor > lengthOf(s)) s.cursor = lengthOf(s);
      keepCursorOnSound(s);
      break;
    case kKeyInsert:
    case 'I': {
      // The sample under the cursor stays what it was; the copy after it is new.
      const bool onSound = s.cursor >= 1 && s.cursor <= lengthOf(s);
      const std::optional<uint16_t> word = onSound ? s.sourceWords[static_cast<size_t>(s.cursor - 1)] : std::nullopt;
      replaceAtCursor(s, Bytes(2, static_cast<char>(pen)), {word, std::nullopt});
      break;
    }
    case kKeyPageUp: setPen(s, pen <= 9 ? 0 : pen - 10); break;
    case kKeyPageDown: setPen(s, pen >= 245 ? 255 : pen + 10); break;
    case kKeyUp: setPen(s, pen <= 0 ? 255 : pen - 1); break;
    case kKeyDown: setPen(s, pen >= 255 ? 0 : pen + 1); break;
    case kKeyLeft:
      if (s.cursor > 1) --s.cursor;
      break;
    case kKeyRight:
      if (s.cursor >= lengthOf(s)) {
        s.workSamples.push_back(static_cast<char>(pen));
        s.sourceWords.push_back(std::nullopt);
        s.edited = true;
      }
      ++s.cursor;
      break;
    case kKeyHome: s.cursor = 1; break;
    case kKeyEnd:
      s.cursor = lengthOf(s);
      keepCursorOnSound(s);
      break;
    case kKeyTab: s.cursor = s.cursor >= lengthOf(s) - 10 ? 10 : s.cursor + 10; break;
    case kKeyEnter: return PcEditAction::Store;
    case ' ': return PcEditAction::StoreAndPlay;
    case kKeyEsc: return PcEditAction::Restore;
    default: break;
  }
  return PcEditAction::Continue;
}

namespace {

bool sameSamples(const PcEditState& a, const PcEditState& b) {
  return a.workSamples == b.workSamples && a.sourceWords == b.sourceWords && a.edited == b.edited;
}

size_t stateBytes(const PcEditState& s) {
  return sizeof(PcEditStep) + s.workSamples.size() + s.sourceWords.size() * sizeof(s.sourceWords[0]);
}

size_t stepBytes(const PcEditStep& step) { return stateBytes(step.state) + step.what.size(); }

// The working copy kept in a step: the data as opened is the same throughout a visit.
PcEditStep stepOf(std::string what, PcEditState state) {
  state.savedData.clear();
  return {std::move(what), std::move(state)};
}

// Puts a step's working copy in place and gives back the step for the other
// direction, holding the working copy it replaced.
PcEditStep swapIn(PcEditState& s, PcEditStep step) {
  PcEditStep other = stepOf(step.what, s);
  Bytes saved = std::move(s.savedData);
  s = std::move(step.state);
  s.savedData = std::move(saved);
  return other;
}

// What the key changed, named by the tone the cursor stood on (1-based).
std::string editName(char key, const PcEditState& before, const PcEditState& after) {
  const std::string tone = " of tone " + std::to_string(before.cursor);
  switch (key) {
    case kKeyDelete:
    case 'D': return "deletion" + tone;
    case kKeyInsert:
    case 'I': return "copy" + tone;
    case kKeyRight: return "tone " + std::to_string(after.workSamples.size()) + " added";
    default: return "value" + tone;
  }
}

}  // namespace

PcEditTurn applyPcEditorKey(PcEditState& s, PcEditHistory& h, char key) {
  if (key == kKeyUndo || key == kKeyRedo) {
    const bool back = key == kKeyUndo;
    if (back ? h.undoSteps.empty() : h.redoSteps.empty()) return {};
    PcEditStep step = back ? std::move(h.undoSteps.back()) : std::move(h.redoSteps.back());
    if (back)
      h.undoSteps.pop_back();
    else
      h.redoSteps.pop_back();
    h.bytes -= stepBytes(step);
    const std::string line = (back ? "Undid: " : "Redid: ") + step.what;
    PcEditStep other = swapIn(s, std::move(step));
    h.bytes += stepBytes(other);
    if (back)
      h.redoSteps.push_back(std::move(other));
    else
      h.undoSteps.push_back(std::move(other));
    return {PcEditAction::Continue, line};
  }
  PcEditState before = s;
  const PcEditAction action = applyPcEditKey(s, key);
  if (sameSamples(before, s)) return {action, ""};
  for (const PcEditStep& undone : h.redoSteps) h.bytes -= stepBytes(undone);
  h.redoSteps.clear();
  h.undoSteps.push_back(stepOf(editName(key, before, s), std::move(before)));
  h.bytes += stepBytes(h.undoSteps.back());
  while (h.undoSteps.size() > 1 && (h.undoSteps.size() > h.stepLimit || h.bytes > h.byteLimit)) {
    h.bytes -= stepBytes(h.undoSteps.front());
    h.undoSteps.pop_front();
  }
  return {action, ""};
}

Bytes pcEditResult(const Bytes& workSamples, SoundForm soundForm) {
  const Bytes closed = workSamples + Bytes(1, '\0');
  return soundForm == SoundForm::Word ? pcBytesToWords(closed) : closed;
}

Bytes storedPcData(const PcEditState& s, SoundForm soundForm) {
  if (!s.edited) return s.savedData;
  if (soundForm == SoundForm::Byte) return pcEditResult(s.workSamples, soundForm);
  const Bytes converted = pcEditResult(s.workSamples, soundForm);
  Bytes out;
  for (size_t i = 0; i < s.workSamples.size(); ++i) {
    const std::optional<uint16_t> word = i < s.sourceWords.size() ? s.sourceWords[i] : std::nullopt;
    appendU16(out, word ? *word : readU16(converted, static_cast<int64_t>(2 * i)));
  }
  appendU16(out, 0xFFFF);
  return out;
}

void drawPcEditor(Console& con, int row, const SoundEntry& entry, const PcEditState& s) {
  clearScreen(con);
  boxLine(con, "", 80, BoxMode::Top);
  boxLine(con, "Editing sound" + numberText(row), 80, BoxMode::Top);
  // The name ends at its zero byte; what a file holds after it is not shown.
  boxLine(con, entry.name.substr(0, entry.name.find('\0')) + Bytes(1, '\0'), 80, BoxMode::Top);
  boxLine(con, "", 80, BoxMode::Bottom);
  boxLine(con, "", 80, BoxMode::Top);
  for (int r = 0; r < 16; ++r) printText(con, "\xB3" + std::string(78, ' ') + "\xB3");
  boxLine(con, "", 80, BoxMode::Bottom);
  boxLine(con, "", 80, BoxMode::Top);
  boxLine(con, "\x11\x10, Home\\End and tab keys navigate sound \x1E\x1F" "and PgUp\\PgDn to alter sound pitch;", 80,
          BoxMode::Top);
  boxLine(con, " I\\Ins, D\\Del to insert\\delete, sound pitch; esc quits without saving; enter", 80, BoxMode::Top);
  boxLine(con, "saves; space plays sound. Ctrl+Z undoes an edit, Ctrl+Y redoes it.", 80, BoxMode::Top);
  boxLine(con, "", 80, BoxMode::Bottom);

  const int64_t length = lengthOf(s);
  // The tone under the cursor, by its place and value (past the end: none yet).
  con.cursorRow = kToneLineRow;
  con.cursorColumn = 0;
  if (s.cursor >= 1 && s.cursor <= length) {
    const int value = sampleAt(s, s.cursor);
    printText(con, "Tone " + std::to_string(s.cursor) + " of " + std::to_string(length) + ": value " +
                       std::to_string(value) + (value == 0 ? " (silence)" : ""));
  } else {
    printText(con, "No tone under the cursor (the sound has " + std::to_string(length) + ")");
  }
  const int64_t first = firstShownSample(s.cursor, length);
  int x = 9;
  for (int64_t q = first; q < first + kGraphColumns && q <= length; ++q) {
    const int value = sampleAt(s, q);
    int colour = 5;
    if (q == 1) colour = 1;
    if (q == length) colour = 4;
    if (value == 0) colour = 0;
    if (q == s.cursor) colour += 8;
    // A higher tone value is a lower pitch and is drawn lower; silence falls
    // just below the graph area.
    const int y = (value + 256) % 257 + 81;
    for (int i = 0; i < 8; ++i) drawCircle(con, x++, y, 1, colour);
  }
}

void editPcSound(Workspace& ws) {
  SoundEntry& entry = selectedEntry(ws);
  PcEditState s = openPcEdit(entry.data, ws.file.soundForm);
  PcEditHistory history;
  std::string stepLine;
  for (;;) {
    drawPcEditor(ws.console, ws.selection.selectedRow, entry, s);
    if (!stepLine.empty()) printFootMessage(ws.console, stepLine);
    readKey(ws);
    const std::string key = upperCase(ws.lastKey);
    const PcEditTurn turn = applyPcEditorKey(s, history, key.empty() ? '\xFF' : key[0]);
    stepLine = turn.line;
    switch (turn.action) {
      case PcEditAction::Continue: break;
      case PcEditAction::Store: entry.data = storedPcData(s, ws.file.soundForm); return;
      case PcEditAction::StoreAndPlay:
        entry.data = storedPcData(s, ws.file.soundForm);
        playSound(ws.console, ws.player, playRequestFor(ws.archive, ws.selection.selectedRow, ws.file.soundForm));
        break;
      case PcEditAction::Restore: entry.data = s.savedData; return;
    }
  }
}
