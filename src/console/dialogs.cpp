#include "console/dialogs.h"

#include "platform/numbers.h"

std::string translateKey(const std::string& raw) {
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
    default: return std::string(1, scan);
  }
}

std::string readKeyText(Console& console) {
  std::string raw;
  while (raw.empty()) raw = pollKey(console);
  return translateKey(raw);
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
  if (mode == BoxMode::BottomLineEnd) line += "\n";
  printText(console, line);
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

std::string askLine(Console& console, const std::string& prompt, bool questionMark) {
  printText(console, prompt + (questionMark ? "? " : ""));
  return answerItem(readLine(console, kMaxTypedLine), false);
}

double askNumber(Console& console, const std::string& prompt, bool questionMark) {
  printText(console, prompt + (questionMark ? "? " : ""));
  return leadingNumber(answerItem(readLine(console, kMaxTypedLine), true));
}

int32_t askWholeNumber(Console& console, const std::string& prompt, bool questionMark) {
  const double r = roundHalfEven(askNumber(console, prompt, questionMark));
  if (r >= 2147483647.0) return 2147483647;
  if (r <= -2147483648.0) return -2147483647 - 1;
  return static_cast<int32_t>(r);
}

bool askYesNo(Console& console, const std::string& question) {
  std::string a = askLine(console, question, true);
  return a == "Y" || a == "y";
}
