// What happens when a signal ends the program: the terminal is put back, the
// temporary files of writes still in flight are removed and the clean-up of
// platform/exit_cleanup.h runs, for every terminating signal that can be
// caught. SIGXFSZ is ignored instead, so that
// a write past the file size limit fails with EFBIG ("File too large") and
// takes the ordinary way of a failed write.
#pragma once

// Installs the handlers once; signals the process was started with ignored
// stay ignored. Safe to call again.
void installTerminationHandlers();

// A routine run from the handlers before the signal takes its course (at
// most a few; later ones are dropped). It may only make async-signal-safe
// calls.
void addTerminationHook(void (*hook)());

// The signals the handlers catch, for tests: every signal whose default
// action ends the process, except SIGKILL and SIGSTOP, which cannot be
// caught, and SIGXFSZ.
const int* terminatingSignals(int& count);

// A temporary file to remove should a signal end the program while it
// exists. The path must stay valid until untrackTemporaryFile; returns the
// slot, or -1 when all slots are taken (the next run's clean-up then removes
// the file).
int trackTemporaryFile(const char* path);
void untrackTemporaryFile(int slot);
// Removes every tracked file; async-signal-safe.
void removeTrackedTemporaryFiles();
