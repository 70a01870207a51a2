#include "player/player.h"

void unpackPlayer(Workspace&) {}
void playSelected(Workspace&) {}
