#include "console/console.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

#include "console/backends.h"
#include "console/cp437.h"
#include "console/dialogs.h"
#include "music/song_picture.h"
#include "platform/program_exit.h"

const std::array<std::array<uint8_t, 3>, 16> kPalette = kVgaColours;

namespace {

// For each row of font bits (leftmost pixel in bit 7) the eight pixels as
// 0xFF where a bit is set, in memory order: a glyph row is one 64-bit store.
constexpr std::array<uint64_t, 256> kRowMasks = [] {
  std::array<uint64_t, 256> masks{};
  for (int bits = 0; bits < 256; ++bits)
    for (int x = 0; x < 8; ++x)
      if (bits & (0x80 >> x)) masks[static_cast<size_t>(bits)] |= uint64_t{0xFF} << (8 * x);
  return masks;
}();

void drawGlyph(Console& c, int row, int column) {
  if (c.pixels.empty()) return;
  const uint8_t code = c.cells[row][column];
  const uint8_t colour = c.cellColours[row][column];
  const uint64_t foreground = uint64_t{0x0101010101010101} * (colour & 15);
  const uint64_t background = uint64_t{0x0101010101010101} * (colour >> 4);
  uint8_t* line = &c.pixels[(row * 16) * kPixelWidth + column * 8];
  for (int y = 0; y < 16; ++y, line += kPixelWidth) {
    const uint64_t mask = kRowMasks[kFontGlyphs[code][y]];
    const uint64_t pixels = (mask & foreground) | (~mask & background);
    // Pixel x of the row is byte x of the store.
    uint8_t bytes[8];
    for (int x = 0; x < 8; ++x) bytes[x] = static_cast<uint8_t>(pixels >> (8 * x));
    std::memcpy(line, bytes, sizeof bytes);
  }
}

void scrollUp(Console& c) {
  for (int r = 1; r < kTextRows; ++r) {
    c.cells[r - 1] = c.cells[r];
    c.cellColours[r - 1] = c.cellColours[r];
  }
  c.cells[kTextRows - 1].fill(' ');
  c.cellColours[kTextRows - 1].fill(c.textColour);
  if (c.pixels.empty()) return;
  std::copy(c.pixels.begin() + 16 * kPixelWidth, c.pixels.end(), c.pixels.begin());
  std::fill(c.pixels.end() - 16 * kPixelWidth, c.pixels.end(), 0);
}

void newLine(Console& c) {
  c.cursorColumn = 0;
  if (++c.cursorRow >= kTextRows) {
    scrollUp(c);
    c.cursorRow = kTextRows - 1;
  }
}

void plot(Console& c, int x, int y, int colour) {
  if (x < 0 || y < 0 || x >= kPixelWidth || y >= kPixelHeight || c.pixels.empty()) return;
  c.pixels[y * kPixelWidth + x] = static_cast<uint8_t>(colour & 15);
}

}  // namespace

std::optional<std::string> ConsoleBackend::readLine(Console& console, size_t maxLength) {
  std::string line;
  for (;;) {
    const std::string key = console.backend->pollKey(console);
    if (translateKey(key) == std::string(1, kKeyEsc)) {
      printText(console, "\n");
      return std::nullopt;
    }
    if (key.size() != 1) continue;
    const uint8_t ch = static_cast<uint8_t>(key[0]);
    if (ch == 13) break;
    if (ch == 8) {
      if (!line.empty()) {
        line.pop_back();
        if (console.cursorColumn > 0) {
          --console.cursorColumn;
        } else if (console.cursorRow > 0) {
          --console.cursorRow;
          console.cursorColumn = kTextColumns - 1;
        }
        const int r = console.cursorRow, col = console.cursorColumn;
        console.cells[r][col] = ' ';
        drawGlyph(console, r, col);
      }
      continue;
    }
    if (ch < 32 || line.size() >= maxLength) continue;
    line.push_back(static_cast<char>(ch));
    printText(console, key);
  }
  printText(console, "\n");
  return line;
}

void openConsole(Console& console) {
  clearScreen(console);
  const char* choice = std::getenv("OMBRELIX_CONSOLE");
  const std::string want = choice ? choice : "";
  if (want == "script" || (want.empty() && std::getenv("OMBRELIX_KEYS"))) {
    const char* keys = std::getenv("OMBRELIX_KEYS");
    console.backend = makeScriptBackend(keys ? keys : "");
  } else if (want == "window") {
    console.backend = makeWindowBackend();
  } else if (want == "terminal") {
    console.backend = makeTerminalBackend();
  } else if (want.empty()) {
    const char* display = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    if ((display && *display) || (wayland && *wayland)) console.backend = makeWindowBackend();
    if (!console.backend && ::isatty(0) && ::isatty(1)) console.backend = makeTerminalBackend();
  }
  if (console.backend && console.backend->showsPixels()) usePixelLayer(console);
  if (!console.backend) {
    std::fprintf(stderr,
                 "ombrelix: no display, no terminal and no key script (set OMBRELIX_CONSOLE to window, "
                 "terminal or script)\n");
    throw ProgramExit{1};
  }
}

void closeConsole(Console& console) {
  if (console.backend) {
    console.backend->finalScreen(console);
    console.backend->shutdown();
  }
  console.backend.reset();
}

void usePixelLayer(Console& console) {
  console.pixels.assign(kPixelWidth * kPixelHeight, 0);
  for (int row = 0; row < kTextRows; ++row)
    for (int column = 0; column < kTextColumns; ++column) drawGlyph(console, row, column);
}

void clearScreen(Console& console) {
  for (auto& row : console.cells) row.fill(' ');
  for (auto& row : console.cellColours) row.fill(console.textColour);
  std::fill(console.pixels.begin(), console.pixels.end(), 0);
  console.circles.clear();
  console.cursorRow = 0;
  console.cursorColumn = 0;
}

namespace {

void putGlyph(Console& console, uint8_t code) {
  console.cells[console.cursorRow][console.cursorColumn] = code;
  console.cellColours[console.cursorRow][console.cursorColumn] = console.textColour;
  drawGlyph(console, console.cursorRow, console.cursorColumn);
  if (++console.cursorColumn >= kTextColumns) newLine(console);
}

}  // namespace

void printText(Console& console, const std::string& text) {
  for (const char ch : text) {
    const uint8_t code = static_cast<uint8_t>(ch);
    if (code == '\n') {
      newLine(console);
      continue;
    }
    if (code == '\r') {
      console.cursorColumn = 0;
      continue;
    }
    putGlyph(console, code);
  }
}

void printGlyphs(Console& console, const std::string& bytes) {
  for (const char ch : bytes) putGlyph(console, static_cast<uint8_t>(ch));
}

void printMessage(Console& console, const std::string& text) {
  size_t i = 0;
  while (i < text.size()) {
    const char ch = text[i];
    if (ch == '\n' || ch == '\r' || ch == ' ') {
      printText(console, std::string(1, ch));
      ++i;
      continue;
    }
    size_t end = text.find_first_of(" \n\r", i);
    if (end == std::string::npos) end = text.size();
    const size_t length = end - i;
    const size_t reach = static_cast<size_t>(console.cursorColumn) + length;
    // A word that would end on the last column while the line goes on starts
    // the next row too: a full row reads as one broken word, not two.
    const bool more = end < text.size() && text[end] == ' ' && text.find_first_not_of(' ', end) != std::string::npos &&
                      text[text.find_first_not_of(' ', end)] != '\n';
    if (console.cursorColumn > 0 && (reach > static_cast<size_t>(kTextColumns) || (reach == kTextColumns && more)))
      printText(console, "\n");
    printText(console, text.substr(i, length));
    i = end;
    // A word ending at the edge has moved the cursor to the next row: the
    // blank or line feed after it would open one more.
    if (i < text.size() && (text[i] == ' ' || text[i] == '\n') && console.cursorColumn == 0) ++i;
  }
}

void paintCells(Console& console, int row, int column, int count, uint8_t colours) {
  if (row < 0 || row >= kTextRows) return;
  for (int c = std::max(0, column); c < column + count && c < kTextColumns; ++c) {
    console.cellColours[row][c] = colours;
    drawGlyph(console, row, c);
  }
}

void drawCircle(Console& console, int x, int y, int radius, int colour) {
  console.circles.push_back({x, y, radius, colour});
  if (radius <= 0) {
    plot(console, x, y, colour);
    return;
  }
  // Midpoint circle: every pixel whose distance from the centre rounds to the radius.
  for (int dy = -radius - 1; dy <= radius + 1; ++dy)
    for (int dx = -radius - 1; dx <= radius + 1; ++dx) {
      const int d2 = dx * dx + dy * dy;
      const int lo = 2 * radius - 1, hi = 2 * radius + 1;  // (r - 1/2)^2 <= d2 < (r + 1/2)^2
      if (4 * d2 >= lo * lo && 4 * d2 < hi * hi) plot(console, x + dx, y + dy, colour);
    }
}

void drawPixels(Console& console, int x, int y, int width, int height, const std::vector<uint8_t>& indexes) {
  if (console.pixels.empty() || width <= 0 || height <= 0 ||
      indexes.size() < static_cast<size_t>(width) * static_cast<size_t>(height))
    return;
  for (int row = std::max(0, -y); row < height && y + row < kPixelHeight; ++row)
    for (int column = std::max(0, -x); column < width && x + column < kPixelWidth; ++column)
      console.pixels[(y + row) * kPixelWidth + x + column] =
          indexes[static_cast<size_t>(row) * static_cast<size_t>(width) + static_cast<size_t>(column)] & 15;
}

std::string pollKey(Console& console) { return console.backend->pollKey(console); }

void showScreen(Console& console) {
  if (console.backend) console.backend->showScreen(console);
}

void setWindowTitle(Console& console, const std::string& title) {
  if (title == console.title) return;
  console.title = title;
  if (console.backend) console.backend->setTitle(title);
}

bool keyWaiting(Console& console, int timeoutMs) { return console.backend->keyWaiting(console, timeoutMs); }

std::optional<std::string> readLine(Console& console, size_t maxLength) {
  return console.backend->readLine(console, maxLength);
}

std::vector<std::string> screenRows(const Console& console) {
  std::vector<std::string> rows;
  for (const auto& row : console.cells) {
    int end = kTextColumns;
    while (end > 0 && (row[end - 1] == ' ' || row[end - 1] == 0)) --end;
    std::string s;
    for (int i = 0; i < end; ++i) s += row[i] == 0 ? std::string(" ") : utf8Of(kCp437Unicode[row[i]]);
    rows.push_back(s);
  }
  return rows;
}
