// G in the sound list: the game started in DOSBox on a copy of its folder
// with the archive as it is now, saved or not. The editor goes on at once;
// the notice says what was started or why nothing was.
#pragma once
#include "app/workspace.h"

void tryInGame(Workspace& ws);
