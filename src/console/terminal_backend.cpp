// The terminal backend (ANSI escape sequences on a tty). Placeholder.
#include "console/backends.h"

std::unique_ptr<ConsoleBackend> makeTerminalBackend() { return nullptr; }
