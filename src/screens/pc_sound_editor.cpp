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
  boxLine(con, "saves; space plays sound.", 80, BoxMode::Top);
  boxLine(con, "", 80, BoxMode::Bottom);

  const int64_t length = lengthOf(s);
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
  for (;;) {
    drawPcEditor(ws.console, ws.selection.selectedRow, entry, s);
    readKey(ws);
    const std::string key = upperCase(ws.lastKey);
    switch (applyPcEditKey(s, key.empty() ? '\xFF' : key[0])) {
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
