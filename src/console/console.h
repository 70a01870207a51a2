// The console: one 640x480 window in the 16 standard colours that is at the
// same time a text console of 80 columns by 30 rows in an 8x16 code page 437
// font. The screen model below is what every backend shows; the backends
// (a real window, a terminal, a key script for tests) only present it and
// deliver keys.
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

constexpr int kTextColumns = 80;
constexpr int kTextRows = 30;
constexpr int kPixelWidth = 640;
constexpr int kPixelHeight = 480;

struct Circle {
  int x, y, radius, colour;
};

struct Console;

class ConsoleBackend {
 public:
  virtual ~ConsoleBackend() = default;
  // Waits for one key. A key yielding a character comes as that character; an
  // extended key as two characters, 0 and its scan code; the window's close
  // request as kCloseRequestKey (dialogs.h), which reads as Esc.
  virtual std::string pollKey(Console& console) = 0;
  // Whether a key is there to read, waiting up to timeoutMs for one; the key
  // stays for pollKey. Called many times a second while a song plays, it
  // leaves the screen as pollKey last showed it (a window still redraws
  // when it is uncovered). The default suits a backend whose keys are all
  // there beforehand.
  virtual bool keyWaiting(Console&, int) { return true; }
  // Shows the screen as it is now without waiting for a key (what changes
  // while a song plays: the song view's marker, the line that tells how far
  // it has played); quick enough to be called many times a second. A key
  // script shows nothing until its next key.
  virtual void showScreen(Console&) {}
  // Names the window (the terminal and the key script keep the name in the
  // console's title only).
  virtual void setTitle(const std::string&) {}
  // Reads one typed line with echo; nothing when Esc (or a key that acts as
  // Esc, see translateKey) cancelled it. The default edits the line with keys.
  virtual std::optional<std::string> readLine(Console& console, size_t maxLength);
  // Called when the program ends: restore the terminal, close the window.
  virtual void shutdown() {}
  // Called when the program ends, before shutdown, with the screen as it was
  // left (the key script backend dumps it, as runs that end without a wait
  // show their results only there).
  virtual void finalScreen(const Console&) {}
  // Whether it shows the pixel layer (the window, a key script taking
  // snapshots); openConsole gives the console one only then.
  virtual bool showsPixels() const { return false; }
};

struct Console {
  // Text layer: CP437 codes with their colours, as a VGA text attribute: the
  // low four bits the palette colour of the character, the high four bits
  // that of the cell's background.
  std::array<std::array<uint8_t, kTextColumns>, kTextRows> cells{};
  std::array<std::array<uint8_t, kTextColumns>, kTextRows> cellColours{};
  // Pixel layer: one palette index per pixel, text glyphs and circles drawn
  // into it; empty, and nothing drawn, until usePixelLayer. A terminal or a
  // key script without snapshots never needs one, and its 300 KB of fresh
  // memory are a good part of the start-up.
  std::vector<uint8_t> pixels;
  std::vector<Circle> circles;  // drawn since the last clear, in order
  int cursorRow = 0;
  int cursorColumn = 0;
  uint8_t textColour = 7;  // light grey on black
  // The runs that end by themselves leave their log on the screen; the
  // terminal prints it again once it is restored, so it stays readable.
  bool keepLogAfterExit = false;
  // The window's title, UTF-8.
  std::string title = "Ombrelix";
  std::unique_ptr<ConsoleBackend> backend;
};

// Black on light grey: the selected field.
constexpr uint8_t kInverseColours = 0x70;

// Chooses the backend by OMBRELIX_CONSOLE ("window", "terminal", "script"),
// or by what is present: a display, else a terminal. Ends the program with
// status 1 (ProgramExit) when none is available.
void openConsole(Console& console);
void closeConsole(Console& console);

// Gives the console its pixel layer (kPixelWidth x kPixelHeight) with the
// text already on the screen drawn into it.
void usePixelLayer(Console& console);
void clearScreen(Console& console);
// Prints CP437 bytes at the cursor: a line feed breaks the line, a carriage
// return goes back to the first column, a line that reaches the right edge
// continues on the next row, output below the last row scrolls up.
void printText(Console& console, const std::string& text);
// Prints bytes that come from a file (a name, a path, a tag) as the glyphs
// of their codes, each in a cell of its own: no byte of it moves the cursor,
// not a line feed nor a carriage return; a line that reaches the right edge
// continues on the next row as in printText.
void printGlyphs(Console& console, const std::string& bytes);
// Prints a message so that no word is broken at the right edge: a word that
// does not fit on the rest of the row starts the next one (only a word wider
// than the screen is cut). Line feeds break lines as in printText.
void printMessage(Console& console, const std::string& text);
// Gives `count` cells of a row, from `column` on, the colours (an attribute
// as in cellColours), keeping their characters.
void paintCells(Console& console, int row, int column, int count, uint8_t colours);
// An unfilled circle in a palette colour at pixel coordinates.
void drawCircle(Console& console, int x, int y, int radius, int colour);

// Copies palette indexes (width x height, row by row) into the pixel layer
// at pixel coordinates, over whatever the text drew there; nothing without a
// pixel layer.
void drawPixels(Console& console, int x, int y, int width, int height, const std::vector<uint8_t>& indexes);

// One raw key from the backend (see ConsoleBackend::pollKey).
std::string pollKey(Console& console);
// Shows the console as it is now (see ConsoleBackend::showScreen).
void showScreen(Console& console);
// Gives the window a title (UTF-8); nothing happens when it has it already.
void setWindowTitle(Console& console, const std::string& title);
// Whether a key is waiting (see ConsoleBackend::keyWaiting).
bool keyWaiting(Console& console, int timeoutMs);
// One typed line from the backend, with echo, or nothing when it was
// cancelled; the cursor ends on the next row either way.
std::optional<std::string> readLine(Console& console, size_t maxLength);

// The 30 text rows as UTF-8, byte 0 shown as a blank, trailing blanks cut.
std::vector<std::string> screenRows(const Console& console);

// The 8x16 glyphs of code page 437 (generated at build time).
extern const uint8_t kFontGlyphs[256][16];
// The 16 palette colours as RGB.
extern const std::array<std::array<uint8_t, 3>, 16> kPalette;
