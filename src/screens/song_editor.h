#pragma once
#include "app/workspace.h"

// Where leaving the song editor leads: back to the sound list, or (for a
// lone IMF file) out of the program, which asks first when the song holds
// changes that no export has written.
enum class SongEditorEnd { ToList, EndsRun };

// The IMF song editor on the entry at selectedRow; returns on Esc.
void editSong(Workspace& ws, SongEditorEnd end = SongEditorEnd::ToList);
