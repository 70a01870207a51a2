#include "app/workspace.h"

#include "console/dialogs.h"
#include "platform/exit_cleanup.h"

void readKey(Workspace& ws) {
  ws.lastKey.clear();
  ws.lastKey = readKeyText(ws.console);
}

void cleanUp(Workspace& ws) {
  removePlayerFiles(ws.player);
  // A song still playing when the run ends (a key read in the middle of it
  // ended the program) stops here.
  runExitCleanup();
  closeConsole(ws.console);
}
