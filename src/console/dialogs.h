// Keys, box lines and the ways of asking the user something.
#pragma once
#include <cstdint>
#include <string>

#include "console/console.h"

constexpr size_t kMaxTypedLine = 4096;

// Translated key codes left in lastKey.
constexpr char kKeyDelete = 0, kKeyInsert = 1, kKeyPageDown = 2, kKeyPageUp = 3, kKeyLeft = 4, kKeyRight = 5,
               kKeyHome = 6, kKeyEnd = 7, kKeyUp = 8, kKeyTab = 9, kKeyDown = 10, kKeyEnter = 13, kKeyEsc = 27;

// The raw key text of the window's close request: an extended key whose scan
// code is the letter "k" (107, the code of Alt+F4), so that readKey reads it as
// "k" while line input, which takes only plain characters, passes over it.
inline const std::string kCloseRequestKey = std::string(1, '\0') + 'k';

// A raw key text as backends deliver it, turned into the one-character code.
std::string translateKey(const std::string& raw);
// Waits for one key and returns it translated; nothing is echoed.
std::string readKeyText(Console& console);

// How boxLine draws: an empty text is the top edge (Top) or the bottom edge
// (the others), any other text a line between the side bars; a line end
// follows only with BottomLineEnd.
enum class BoxMode { Top = 0, BottomLineEnd = 1, Bottom = 2 };
// One line of a text box `width` cells wide.
void boxLine(Console& console, const std::string& text, int width, BoxMode mode);

// The first item of a typed line: leading blanks and tabs skipped, up to the
// first comma (or blank, when stopAtBlank), or the text inside double quotes.
std::string answerItem(const std::string& line, bool stopAtBlank);

std::string askLine(Console& console, const std::string& prompt, bool questionMark);
// The typed number as a fraction.
double askNumber(Console& console, const std::string& prompt, bool questionMark);
// The typed number rounded to a whole number (halves to even), kept in 32 bits.
int32_t askWholeNumber(Console& console, const std::string& prompt, bool questionMark);
// A yes/no question: yes only for the answer "Y" (any case).
bool askYesNo(Console& console, const std::string& question);
