// Placeholder until the rebuild from a list file lands.
#include "exchange/rebuild.h"

#include "app/errors.h"
#include "app/workspace.h"
#include "console/dialogs.h"

void rebuildFromList(Workspace& ws) {
  askLine(ws.console, "Not yet functional", false);
  exitProgram(ws);
}
