#pragma once
struct Workspace;

// The graph editor of the selected PC speaker (or AdLib) sound.
void editPcSound(Workspace& ws);
