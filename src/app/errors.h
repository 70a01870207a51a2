// Fatal errors, notices and the end of the program.
#pragma once
#include <cstdint>
#include <string>

#include "archive/error_code.h"
#include "console/console.h"

// Shows the error screen for a file and an error code, waits for a key and
// ends the program. `number` is the figure of the two messages that carry
// one: the list word for code 9, the file's size for code 14.
[[noreturn]] void reportError(Console& console, const std::string& fileName, ErrorCode code, int64_t number = 0);
// The error screen with a message of the program's own in place of a coded
// one; waits for a key and ends the program.
[[noreturn]] void reportProblem(Console& console, const std::string& fileName, const std::string& message);
// Ends the program with exit status 0: unwinds to main (ProgramExit), which
// cleans up.
[[noreturn]] void exitProgram();
// A problem that does not end the program: the text, then a wait for one key.
void showNotice(Console& console, const std::string& text);
