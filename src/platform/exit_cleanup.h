// Paths to remove and child processes to stop when the run ends, on every way
// out: the normal end, an error, a signal. The registry lives in fixed
// storage so that a signal handler can run it (unlink, rmdir and kill only).
#pragma once
#include <sys/types.h>

#include <string>

// Registers a file or folder to remove at the end; removal runs in the
// reverse order of registration, so a folder registered before its files is
// removed after them. False when the registry is full or the path too long.
bool removeAtExit(const std::string& path);
// Takes a path out of the registry (it was removed already, or is to stay).
void forgetAtExit(const std::string& path);

// A child that must not outlive the run: it gets SIGTERM at the end.
void stopChildAtExit(pid_t child);
void forgetChildAtExit(pid_t child);

// Stops the registered children and removes the registered paths, once: a
// second call does nothing unless new ones were registered. Async-signal-safe.
void runExitCleanup();

// Makes every signal that ends the process run the clean-up first: the
// handlers of platform/termination.h, which run it after the terminal is put
// back and the temporary files of writes in flight are removed.
void cleanUpOnEndingSignals();
