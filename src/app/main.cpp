#include <cstdio>
#include <cstring>
#include <string>

#include "app/startup.h"
#include "app/workspace.h"

#ifndef OMBRELIX_VERSION
#define OMBRELIX_VERSION "unknown"
#endif

namespace {

const char kHelp[] =
    "Usage: ombrelix [FILE]\n"
    "Edits the sound files of DOS games (Commander Keen 1-6 and Keen Dreams, Wolfenstein 3-D,\n"
    "Catacomb 3-D, Bio Menace, Cosmo, Duke Nukem and others) in a window of its own.\n"
    "\n"
    "FILE is a sound file (SOUNDS.CK1, AUDIO.CK4 ...) or its AUDIOHED or AUDIODCT file; an\n"
    "export folder or its LIST.TXT, rebuilt into a sound file in the current folder; a\n"
    "COSMO-type archive (.VOL, .STN, .CMP, VOLUME1A.MS), unpacked beside it, or its list\n"
    "file, packed again; a game executable, whose sound data is cut out; or an IMF song,\n"
    "opened in the song editor. Without FILE the last line of OMBRELIX.TXT in the current\n"
    "folder names it.\n"
    "\n"
    "  --help      this text\n"
    "  --version   the version\n"
    "\n"
    "OMBRELIX_CONSOLE=window, terminal or script chooses where the editor runs; by default\n"
    "the window when there is a display, the terminal otherwise.\n"
    "\n"
    "See ombrelix(1), and HELP.md for every key and screen. ombrelix-batch(1) exports,\n"
    "rebuilds, unpacks and packs from scripts.\n";

}  // namespace

int main(int argc, char** argv) {
  // A file named like an option is still reached as ./--help.
  if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
    std::fputs(kHelp, stdout);
    return std::fflush(stdout) == 0 ? 0 : 1;
  }
  if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
    std::printf("ombrelix %s\n", OMBRELIX_VERSION);
    return std::fflush(stdout) == 0 ? 0 : 1;
  }
  std::string commandLine;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) commandLine += ' ';
    commandLine += argv[i];
  }
  Workspace ws;
  return runProgram(ws, commandLine);
}
