// Errors, notices and the end of the program.
#pragma once
#include <cstdint>
#include <exception>
#include <string>

#include "archive/error_code.h"
#include "console/console.h"

// A mistake that ends the command it happened in, thrown once its message has
// been shown and acknowledged. The editor's loops catch it (runGuarded) and
// put back what the command changed; before anything is loaded it ends the
// program with exit status 1.
struct CommandFailed {};

// Shows the error screen for a file and an error code, waits for a key and
// throws CommandFailed. `number` is the figure of the two messages that carry
// one: the list word for code 9, the file's size for code 14.
[[noreturn]] void reportError(Console& console, const std::string& fileName, ErrorCode code, int64_t number = 0);
// The error screen with a message of the program's own in place of a coded
// one; waits for a key and throws CommandFailed.
[[noreturn]] void reportProblem(Console& console, const std::string& fileName, const std::string& message);
// Ends the program with exit status 0: unwinds to main (ProgramExit), which
// cleans up.
[[noreturn]] void exitProgram();
// The end of a run that ends by itself (rebuild, COSMO runs, the cut from an
// executable): "Press any key.", then the program ends with the status (1
// when the run could not write what it was for), its log kept readable in
// the terminal.
[[noreturn]] void endRun(Console& console, int status = 0);
// A problem that does not end the program: the text, then a wait for one key.
void showNotice(Console& console, const std::string& text);

// Shows the error screen of a fault the program did not expect (an exception
// from the standard library), as for a mistake, and waits for a key.
void showUnexpectedFault(Console& console, const std::string& fileName, const std::exception& fault);

// Runs one command of an editing loop; false when a mistake ended it (its
// message shown), and the caller then puts back what the command changed.
template <typename Command>
bool runGuarded(Console& console, const std::string& fileName, Command&& command) {
  try {
    command();
    return true;
  } catch (const CommandFailed&) {
    return false;
  } catch (const std::exception& fault) {
    showUnexpectedFault(console, fileName, fault);
    return false;
  }
}
