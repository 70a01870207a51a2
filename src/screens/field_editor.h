#pragma once
struct Workspace;

// Edits the field of the selected sound that selectedColumn (or N, P in lastKey) names.
void editField(Workspace& ws);
