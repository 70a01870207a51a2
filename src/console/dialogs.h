// Keys, box lines and the ways of asking the user something.
#pragma once
#include <cstdint>
#include <optional>
#include <string>

#include "console/console.h"

constexpr size_t kMaxTypedLine = 4096;

// Translated key codes left in lastKey.
constexpr char kKeyDelete = 0, kKeyInsert = 1, kKeyPageDown = 2, kKeyPageUp = 3, kKeyLeft = 4, kKeyRight = 5,
               kKeyHome = 6, kKeyEnd = 7, kKeyUp = 8, kKeyTab = 9, kKeyDown = 10, kKeyEnter = 13, kKeyEsc = 27;
// Ctrl+Y and Ctrl+Z as the keyboard delivers them (the window gives Ctrl+Y
// for Ctrl+Shift+Z too).
constexpr char kKeyRedo = 25, kKeyUndo = 26;
// A key that is no command (an extended key whose scan code would read as one).
constexpr char kKeyNone = 127;

// The raw key text of the window's close request: an extended key whose scan
// code is the letter "k" (107, the code of Alt+F4).
inline const std::string kCloseRequestKey = std::string(1, '\0') + 'k';
// Ctrl+C as the keyboard delivers it.
inline const std::string kInterruptKey = std::string(1, '\x03');

// A raw key text as backends deliver it, turned into the one-character code.
// The close request and Ctrl+C read as Esc: whatever Esc does where they
// come (leave, cancel a typed line), they do.
std::string translateKey(const std::string& raw);
// Waits for one key and returns it translated; nothing is echoed.
std::string readKeyText(Console& console);

// A message in the last rows of the screen (at most `rows`), its words kept
// whole as printMessage keeps them; the cursor stays where it was.
void printFootMessage(Console& console, const std::string& text, int rows = 3);

// How boxLine draws: an empty text is the top edge (Top) or the bottom edge
// (the others), any other text a line between the side bars; a line end
// follows only with BottomLineEnd.
enum class BoxMode { Top = 0, BottomLineEnd = 1, Bottom = 2 };
// One line of a text box `width` cells wide.
void boxLine(Console& console, const std::string& text, int width, BoxMode mode);

// The first item of a typed line: leading blanks and tabs skipped, up to the
// first comma (or blank, when stopAtBlank), or the text inside double quotes.
std::string answerItem(const std::string& line, bool stopAtBlank);

// A prompt's answer: the first item of the typed line (answerItem). Nothing
// when Esc cancelled the line or the line was empty or only blanks, so that
// the caller keeps what it had; "" typed gives an empty item.
std::optional<std::string> askLine(Console& console, const std::string& prompt, bool questionMark);
// A typed whole number in a field's range. Without a value when the line was
// cancelled or empty (problem empty: the caller keeps what it had) or when it
// holds anything but a whole number from lowest to highest; problem then
// says so ("3x0 is not a number from 0 to 255") and the caller keeps its value.
struct TypedNumber {
  std::optional<int32_t> value;
  std::string problem;
};
TypedNumber askNumberInRange(Console& console, const std::string& prompt, bool questionMark, int32_t lowest,
                             int32_t highest);
// The line of a refused number: the text as typed and the range it missed.
std::string notANumberText(const std::string& typed, long long lowest, long long highest);
// A yes/no question, followed by "? " (or, without the question mark, by a
// blank): yes only for the answer "Y" (any case); Esc is no.
bool askYesNo(Console& console, const std::string& question, bool questionMark = true);
// A message that only has to be acknowledged: shown as a prompt without a
// question mark, the typed line (or Esc) ends it.
void acknowledge(Console& console, const std::string& message);
