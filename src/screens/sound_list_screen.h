#pragma once
struct Workspace;

// Draws the sound list screen; the cursor ends at the start of row 22.
void drawSoundList(Workspace& ws);
