#pragma once
#include <string>

struct Workspace;

// Runs the program on the command line (the arguments joined by blanks);
// never returns.
[[noreturn]] void startProgram(Workspace& ws, const std::string& commandLine);
