#include "console/dialogs.h"

#include <algorithm>

#include "platform/numbers.h"

std::string translateKey(const std::string& raw) {
  if (raw == kCloseRequestKey || raw == kInterruptKey) return std::string(1, kKeyEsc);
  if (raw.size() <= 1) return raw;
  const char scan = raw.back();
  switch (static_cast<uint8_t>(scan)) {
    case 72: return std::string(1, kKeyUp);
    case 80: return std::string(1, kKeyDown);
    case 75: return std::string(1, kKeyLeft);
    case 77: return std::string(1, kKeyRight);
    case 73: return std::string(1, kKeyPageUp);
    case 81: return std::string(1, kKeyPageDown);
    case 71: return std::string(1, kKeyHome);
    case 79: return std::string(1, kKeyEnd);
    case 82: return std::string(1, kKeyInsert);
    case 83: return std::string(1, kKeyDelete);
    // Alt+P (25) and Alt+[ (26) share their scan codes with Ctrl+Y and
    // Ctrl+Z: they are no command.
    case kKeyRedo:
    case kKeyUndo: return std::string(1, kKeyNone);
    default: return std::string(1, scan);
  }
}

std::string readKeyText(Console& console) {
  std::string raw;
  while (raw.empty()) raw = pollKey(console);
  return translateKey(raw);
}

void printFootMessage(Console& console, const std::string& text, int rows) {
  Console foot;
  clearScreen(foot);
  printMessage(foot, text);
  const int used = std::min(foot.cursorRow + (foot.cursorColumn > 0 ? 1 : 0), rows);
  for (int r = 0; r < used; ++r) {
    const int to = kTextRows - used + r;
    for (int c = 0; c < kTextColumns; ++c) {
      console.cells[to][c] = foot.cells[r][c];
      paintCells(console, to, c, 1, console.textColour);
    }
  }
}

void boxLine(Console& console, const std::string& text, int width, BoxMode mode) {
  std::string line;
  if (text.empty()) {
    line = mode == BoxMode::Top ? "\xDA" : "\xC0";
    line += std::string(width > 2 ? width - 2 : 0, '\xC4');
    line += mode == BoxMode::Top ? "\xBF" : "\xD9";
  } else {
    std::string t = text;
    if (t.size() > 78) t = "..." + t.substr(t.size() - 75);
    const int pad = width - static_cast<int>(t.size()) - 2;
    line = "\xB3" + t + std::string(pad > 0 ? pad : 0, ' ') + "\xB3";
  }
  // A box row is one row: its text (which may hold a name or a path) is
  // drawn as glyphs.
  printGlyphs(console, line);
  if (mode == BoxMode::BottomLineEnd) printText(console, "\n");
}

std::string answerItem(const std::string& line, bool stopAtBlank) {
  size_t i = 0;
  while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
  if (i < line.size() && line[i] == '"') {
    const size_t end = line.find('"', i + 1);
    return line.substr(i + 1, end == std::string::npos ? std::string::npos : end - i - 1);
  }
  size_t end = i;
  while (end < line.size() && line[end] != ',' && !(stopAtBlank && (line[end] == ' ' || line[end] == '\t'))) ++end;
  return line.substr(i, end - i);
}

namespace {

// The typed line, or nothing when it was cancelled or holds only blanks.
std::optional<std::string> typedAnswer(Console& console, const std::string& prompt, bool questionMark) {
  printMessage(console, prompt + (questionMark ? "? " : ""));
  std::optional<std::string> line = readLine(console, kMaxTypedLine);
  if (!line || line->find_first_not_of(" \t") == std::string::npos) return std::nullopt;
  return line;
}

}  // namespace

std::optional<std::string> askLine(Console& console, const std::string& prompt, bool questionMark) {
  const std::optional<std::string> line = typedAnswer(console, prompt, questionMark);
  if (!line) return std::nullopt;
  return answerItem(*line, false);
}

std::string notANumberText(const std::string& typed, long long lowest, long long highest) {
  const size_t first = typed.find_first_not_of(" \t");
  const std::string shown = first == std::string::npos ? "" : typed.substr(first, typed.find_last_not_of(" \t") - first + 1);
  return shown + " is not a number from " + std::to_string(lowest) + " to " + std::to_string(highest);
}

TypedNumber askNumberInRange(Console& console, const std::string& prompt, bool questionMark, int32_t lowest,
                             int32_t highest) {
  TypedNumber typed;
  const std::optional<std::string> line = typedAnswer(console, prompt, questionMark);
  if (!line) return typed;
  const std::optional<long long> v = wholeNumberOf(*line);
  if (v && *v >= lowest && *v <= highest)
    typed.value = static_cast<int32_t>(*v);
  else
    typed.problem = notANumberText(*line, lowest, highest);
  return typed;
}

bool askYesNo(Console& console, const std::string& question, bool questionMark) {
  const std::optional<std::string> a = askLine(console, questionMark ? question : question + " ", questionMark);
  return a && (*a == "Y" || *a == "y");
}

void acknowledge(Console& console, const std::string& message) {
  printMessage(console, message);
  (void)readLine(console, kMaxTypedLine);
}
