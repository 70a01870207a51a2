// Factories of the console backends; each returns null when it cannot work here.
#pragma once
#include <memory>
#include <string>

#include "console/console.h"

std::unique_ptr<ConsoleBackend> makeWindowBackend();
std::unique_ptr<ConsoleBackend> makeTerminalBackend();
std::unique_ptr<ConsoleBackend> makeScriptBackend(const std::string& keysPath);

// Writes the pixel layer as a 640x480 PNG with the 16 colours as its palette;
// false when it cannot, or when the console has no pixel layer.
bool writeSnapshotPng(const std::string& path, const Console& console);
