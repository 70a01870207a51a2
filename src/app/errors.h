// Fatal errors and the end of the program.
#pragma once
#include <string>

#include "archive/error_code.h"

struct Workspace;

// Shows the error screen for a file and an error code, waits for a key and
// ends the program.
[[noreturn]] void reportError(Workspace& ws, const std::string& fileName, ErrorCode code);
// Ends the program with exit status 0: unwinds to main (ProgramExit), which
// runs cleanUp.
[[noreturn]] void exitProgram();
// The clean-up at the end of every run: deletes the player files this run
// wrote and restores the console.
void cleanUp(Workspace& ws);
// A problem that does not end the program: the text, then a wait for one key.
void showNotice(Workspace& ws, const std::string& text);
// The error screen with a message of the program's own in place of a coded
// one; waits for a key and ends the program.
[[noreturn]] void reportProblem(Workspace& ws, const std::string& fileName, const std::string& message);
