// Commands whose code has not landed yet.
#include "app/errors.h"
#include "app/workspace.h"
#include "console/dialogs.h"
#include "exchange/cosmo_archive.h"
#include "exchange/export.h"
#include "exchange/import.h"
#include "exchange/rebuild.h"

void exportSounds(Workspace&, ExportMode) {}
void importSound(Workspace&) {}
void rebuildFromList(Workspace& ws) {
  askLine(ws.console, "Not yet functional", false);
  exitProgram(ws);
}
void extractCosmoArchive(Workspace& ws) {
  askLine(ws.console, "Not yet functional", false);
  exitProgram(ws);
}
void createCosmoArchive(Workspace& ws) {
  askLine(ws.console, "Not yet functional", false);
  exitProgram(ws);
}
