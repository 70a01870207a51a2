// Placeholder until COSMO-type archives land.
#include "exchange/cosmo_archive.h"

#include "app/errors.h"
#include "app/workspace.h"
#include "console/dialogs.h"

void extractCosmoArchive(Workspace& ws) {
  askLine(ws.console, "Not yet functional", false);
  exitProgram(ws);
}
void createCosmoArchive(Workspace& ws) {
  askLine(ws.console, "Not yet functional", false);
  exitProgram(ws);
}
