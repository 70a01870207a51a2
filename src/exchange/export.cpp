// Placeholder until the export lands.
#include "exchange/export.h"

void exportSounds(Workspace&, ExportMode) {}
