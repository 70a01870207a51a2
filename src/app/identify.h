// Identification of the opened file and the hand-on to its loader.
#pragma once
#include "app/workspace.h"
#include "archive/identify.h"

// Decides the game row and the layout of the opened file and hands it to the
// loader of that layout.
void identify(Workspace& ws);
// The decision alone: sets gameIndex, archiveType, exeName and how they were found.
void identifyGame(OpenedFile& file);
// The files beside the opened one that identification asks about.
FilesBeside filesBeside(const OpenedFile& file);
