#pragma once
struct Workspace;

// Decides the game row and the layout of the opened file and hands it to the
// loader of that layout.
void identify(Workspace& ws);
// The decision alone: sets gameIndex, archiveType and exeName.
void identifyGame(Workspace& ws);
