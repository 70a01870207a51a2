#pragma once
struct Workspace;

// The import command: reads one file into the clipboards.
void importSound(Workspace& ws);
