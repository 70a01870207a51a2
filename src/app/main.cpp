#include <string>

#include "app/errors.h"
#include "app/startup.h"
#include "app/workspace.h"

int main(int argc, char** argv) {
  Workspace ws;
  openConsole(ws.console);
  ws.console.onScriptEnd = [&ws] { cleanUp(ws); };
  std::string commandLine;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) commandLine += ' ';
    commandLine += argv[i];
  }
  startProgram(ws, commandLine);
}
