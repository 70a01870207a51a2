// The end of the program as an exception: thrown wherever the run must end,
// caught in main, which runs the clean-up once and returns the status.
#pragma once

struct ProgramExit {
  int status = 0;
};
