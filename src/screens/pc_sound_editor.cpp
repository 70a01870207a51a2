#include "screens/pc_sound_editor.h"

void editPcSound(Workspace&) {}
