// The key script backend of the tests: keys and typed lines come from a file,
// one item a line, and every wait for input can dump the screen.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <thread>

#include "console/backends.h"
#include "console/cp437.h"
#include "console/dialogs.h"
#include "platform/program_exit.h"

namespace {

struct Item {
  bool isLine = false;
  std::string text;  // the key text as a backend delivers it, or the typed line
  int waitMs = -1;   // "Wait N": the next key comes N ms after the program first looks for it
};

// "Wait N" with N from 0 to 60000.
bool waitFromLine(const std::string& raw, int& ms) {
  if (raw.compare(0, 5, "Wait ") != 0 || raw.size() == 5 || raw.size() > 10) return false;
  ms = 0;
  for (size_t i = 5; i < raw.size(); ++i) {
    if (raw[i] < '0' || raw[i] > '9') return false;
    ms = ms * 10 + (raw[i] - '0');
  }
  return ms <= 60000;
}

std::string extendedKey(int scanCode) { return std::string(1, '\0') + static_cast<char>(scanCode); }

bool keyFromName(const std::string& name, std::string& key) {
  static const std::map<std::string, std::string> names = {
      {"Enter", "\r"},           {"Esc", "\x1b"},           {"Tab", "\t"},
      {"Backspace", "\b"},       {"Space", " "},            {"Up", extendedKey(72)},
      {"Down", extendedKey(80)}, {"Left", extendedKey(75)}, {"Right", extendedKey(77)},
      {"PgUp", extendedKey(73)}, {"PgDn", extendedKey(81)}, {"Home", extendedKey(71)},
      {"End", extendedKey(79)},  {"Ins", extendedKey(82)},  {"Del", extendedKey(83)},
      {"Close", kCloseRequestKey},
  };
  if (auto it = names.find(name); it != names.end()) {
    key = it->second;
    return true;
  }
  if (name.size() >= 2 && name[0] == 'F') {
    const int n = std::atoi(name.c_str() + 1);
    if (n >= 1 && n <= 10 && name == "F" + std::to_string(n)) {
      key = extendedKey(58 + n);
      return true;
    }
  }
  if (name.size() == 6 && name.compare(0, 5, "Ctrl+") == 0 && name[5] >= 'A' && name[5] <= 'Z') {
    key = std::string(1, static_cast<char>(name[5] - 'A' + 1));
    return true;
  }
  return false;
}

class ScriptBackend : public ConsoleBackend {
 public:
  explicit ScriptBackend(std::vector<Item> items) : items_(std::move(items)) {
    if (const char* s = std::getenv("OMBRELIX_SCREENS")) screensPath_ = s;
    if (const char* s = std::getenv("OMBRELIX_SNAPSHOT")) snapshotPath_ = s;
  }

  std::string pollKey(Console& console) override {
    passWaits();
    return next(console, false).text;
  }

  // A key is there unless a wait stands before it; the script's end counts
  // as a key, so that reading it ends the run as usual. A wait that ends
  // here dumps the screen as it is then ("wait N"), which shows what moves
  // while a song plays.
  bool keyWaiting(Console& console, int timeoutMs) override {
    if (pos_ >= items_.size() || items_[pos_].waitMs < 0) return true;
    startWait();
    const auto limit = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    if (limit < waitEnd_) {
      std::this_thread::sleep_until(limit);
      return false;
    }
    std::this_thread::sleep_until(waitEnd_);
    dump(console, "wait " + std::to_string(pos_ + 1));
    ++pos_;
    waiting_ = false;
    return pos_ >= items_.size() || items_[pos_].waitMs < 0;
  }

  void finalScreen(const Console& console) override { dump(console, "exit"); }

  bool showsPixels() const override { return !snapshotPath_.empty(); }

  std::optional<std::string> readLine(Console& console, size_t maxLength) override {
    passWaits();
    const Item& item = next(console, true);
    if (!item.isLine) {  // a key that acts as Esc: the line is cancelled
      printText(console, "\n");
      return std::nullopt;
    }
    std::string line = item.text;
    if (line.size() > maxLength) line.resize(maxLength);
    printText(console, line);
    printText(console, "\n");
    return line;
  }

 private:
  // The next item; where a line is wanted, a key that acts as Esc stands for
  // the Esc that cancels it.
  const Item& next(Console& console, bool wantLine) {
    dump(console, std::string(wantLine ? "line " : "key ") + std::to_string(pos_ + 1));
    if (!snapshotPath_.empty()) writeSnapshotPng(snapshotPath_, console);
    const bool escInLine = wantLine && pos_ < items_.size() && !items_[pos_].isLine &&
                           translateKey(items_[pos_].text) == std::string(1, kKeyEsc);
    if (pos_ >= items_.size() || (items_[pos_].isLine != wantLine && !escInLine)) {
      std::fprintf(stderr, "key script: expected %s at item %zu\n", wantLine ? "a line" : "a key", pos_ + 1);
      throw ProgramExit{3};
    }
    return items_[pos_++];
  }

  void dump(const Console& console, const std::string& waitFor) {
    if (!screensPath_.empty()) {
      if (std::FILE* f = std::fopen(screensPath_.c_str(), "ab")) {
        std::fprintf(f, "--- %s\n", waitFor.c_str());
        for (const auto& row : screenRows(console)) std::fprintf(f, "%s\n", row.c_str());
        std::fprintf(f, "circles:");
        for (const auto& c : console.circles) std::fprintf(f, " %d,%d,%d,%d", c.x, c.y, c.radius, c.colour);
        std::fprintf(f, "\ntitle: %s\n", console.title.c_str());
        std::fclose(f);
      }
    }
  }

  // A wait the program does not look through passes as time only.
  void passWaits() {
    while (pos_ < items_.size() && items_[pos_].waitMs >= 0) {
      startWait();
      std::this_thread::sleep_until(waitEnd_);
      ++pos_;
      waiting_ = false;
    }
  }

  void startWait() {
    if (waiting_) return;
    waiting_ = true;
    waitEnd_ = std::chrono::steady_clock::now() + std::chrono::milliseconds(items_[pos_].waitMs);
  }

  std::vector<Item> items_;
  size_t pos_ = 0;
  bool waiting_ = false;
  std::chrono::steady_clock::time_point waitEnd_;
  std::string screensPath_, snapshotPath_;
};

}  // namespace

std::unique_ptr<ConsoleBackend> makeScriptBackend(const std::string& keysPath) {
  std::ifstream in(keysPath, std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "key script: cannot read %s\n", keysPath.empty() ? "(OMBRELIX_KEYS unset)" : keysPath.c_str());
    return nullptr;
  }
  std::vector<Item> items;
  std::string raw;
  int lineNo = 0;
  while (std::getline(in, raw)) {
    ++lineNo;
    if (!raw.empty() && raw.back() == '\r') raw.pop_back();
    if (raw.empty() || raw.compare(0, 3, "// ") == 0) continue;
    Item item;
    if (raw[0] == '>') {
      item.isLine = true;
      item.text = raw.substr(raw.size() > 1 && raw[1] == ' ' ? 2 : 1);
    } else if (raw.size() == 1) {
      item.text = raw;
    } else if (waitFromLine(raw, item.waitMs)) {
    } else if (!keyFromName(raw, item.text)) {
      std::fprintf(stderr, "key script: unknown key \"%s\" on line %d\n", raw.c_str(), lineNo);
      return nullptr;
    }
    items.push_back(item);
  }
  return std::make_unique<ScriptBackend>(std::move(items));
}
