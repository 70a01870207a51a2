// ombrelix-batch: the format core on the command line, for build scripts.
#include <csignal>
#include <string>
#include <vector>

#include "batch/batch_commands.h"

int main(int argc, char** argv) {
  // A file size limit makes the write fail with "File too large" instead of
  // ending the process half-way.
  std::signal(SIGXFSZ, SIG_IGN);
  return runBatch(std::vector<std::string>(argv + 1, argv + argc));
}
