// Field editing of one PC speaker or AdLib sound: priority, name, one byte
// of the AdLib instrument, or the data through the graph editor.
#include "screens/field_editor.h"

#include <algorithm>
#include <optional>

#include "app/workspace.h"
#include "console/dialogs.h"
#include "screens/pc_sound_editor.h"

namespace {

// Names are stored in 12-byte fields: 11 characters and a closing zero.
constexpr size_t kNameCharacters = 11;
// Priorities and instrument values are single bytes in every layout.
constexpr int32_t kHighestByte = 255;

}  // namespace

void editField(Workspace& ws) {
  const std::string key = upperCase(ws.lastKey);
  if (key == "N") ws.selection.selectedColumn = 2;
  if (key == "P") ws.selection.selectedColumn = 3;
  SoundEntry& entry =
      ws.archive.entries[static_cast<size_t>(std::clamp<int>(ws.selection.selectedRow, 0, kMaxEntries))];
  Console& con = ws.console;
  const int column = ws.selection.selectedColumn;
  if (column == 0) {
    editPcSound(ws);
  } else if (column == 1) {
    const TypedNumber v = askNumberInRange(con, "New sound priority: ", false, 0, kHighestByte);
    ws.notice = v.problem;
    if (v.value) entry.priority = *v.value;
  } else if (column == 2) {
    // No answer keeps the name; "" typed empties it.
    const std::optional<std::string> typed = askLine(con, "New sound name: ", false);
    if (!typed) return;
    Bytes name = *typed;
    if (name.size() > kNameCharacters) name.resize(kNameCharacters);
    entry.name = name.empty() ? Bytes() : name + Bytes(1, '\0');
  } else if (column >= 3 && column <= 19) {
    const TypedNumber v = askNumberInRange(con, "New adlib value:", false, 0, kHighestByte);
    ws.notice = v.problem;
    if (!v.value) return;
    ws.instrumentValues[static_cast<size_t>(column - 2)] = static_cast<int16_t>(*v.value);
    // The other 16 bytes are the values the list screen decoded just before.
    Bytes instrument;
    for (int k = 1; k <= kInstrumentBytes; ++k) appendU8(instrument, static_cast<uint32_t>(ws.instrumentValues[k]));
    entry.instrument = instrument;
  }
}
