#include "music/song_editor.h"

void editSong(Workspace&) {}
