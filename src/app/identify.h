// Identification of the opened file and the hand-on to its loader.
#pragma once
#include "app/workspace.h"

// Decides the game row and the layout of the opened file and hands it to the
// loader of that layout.
void identify(Workspace& ws);
// The decision alone: sets gameIndex, archiveType and exeName.
void identifyGame(OpenedFile& file);
