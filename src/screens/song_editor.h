#pragma once
#include "app/workspace.h"

// The IMF song editor on the entry at selectedRow; returns on Esc.
void editSong(Workspace& ws);
