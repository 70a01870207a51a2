// Starting another program beside this one: it runs on by itself (this
// program neither waits for it nor is stopped with it) and its output goes
// to a log file.
#pragma once
#include <optional>
#include <string>
#include <vector>

#include "platform/result.h"

// The program's path when `name` is found in a folder of $PATH as a file
// that may be run.
std::optional<std::string> findProgram(const std::string& name);

// Starts the program (a path) with the arguments in `folder`, its standard
// input from /dev/null and its output appended to `logPath`; returns once it
// has started (or failed to), without waiting for it to end. The error is
// the errno of the start that failed.
Result<void, int> startDetached(const std::string& program, const std::vector<std::string>& arguments,
                                const std::string& folder, const std::string& logPath);
