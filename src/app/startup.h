#pragma once
#include <string>

struct Workspace;

// The whole run: opens the console, runs the program on the command line (the
// arguments joined by blanks) until it ends, cleans up once and gives the
// exit status.
int runProgram(Workspace& ws, const std::string& commandLine);
// Runs the program on the command line with the console open; never returns
// (the run ends by ProgramExit).
[[noreturn]] void startProgram(Workspace& ws, const std::string& commandLine);
