// Placeholder until the import lands.
#include "exchange/import.h"

void importSound(Workspace&) {}
