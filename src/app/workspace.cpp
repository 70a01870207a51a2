#include "app/workspace.h"

#include "console/dialogs.h"

void readKey(Workspace& ws) {
  ws.lastKey.clear();
  ws.lastKey = readKeyText(ws.console);
}

void cleanUp(Workspace& ws) {
  removePlayerFiles(ws.player);
  closeConsole(ws.console);
}
