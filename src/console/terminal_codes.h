// The terminal backend's translation between the screen model and a
// terminal: the key a run of input bytes stands for, and the ANSI text that
// paints the 80x30 grid. Kept apart from the tty handling so it can be
// checked without a terminal.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "console/console.h"

struct TerminalKey {
  size_t used = 0;  // input bytes taken; 0 while an escape sequence may still go on
  std::string key;  // as the backends deliver keys; empty for a sequence that means nothing here
};

// The key at the start of `input`. With `complete` false a lone Esc or the
// start of an escape sequence waits for more bytes (used 0); with it true the
// bytes are taken as they are, and at least one byte is always used.
TerminalKey decodeTerminalKey(std::string_view input, bool complete);

// One string per text row: 80 cells in UTF-8 with colour changes, each row
// starting from the default attributes. A cell's background is the one of
// its colours, or the colour of a circle over it.
std::vector<std::string> terminalRows(const Console& console);
