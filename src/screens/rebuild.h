#pragma once
#include "app/workspace.h"

// Rebuilds and saves an archive from the export folder's LIST.TXT that was
// opened; never returns.
[[noreturn]] void rebuildFromList(Workspace& ws);
