// The real window (SDL2). Placeholder until the window backend lands.
#include "console/backends.h"

std::unique_ptr<ConsoleBackend> makeWindowBackend() { return nullptr; }
