#pragma once
struct Workspace;

// Unpacks the player package OMBRELIX.DAT into the current folder.
void unpackPlayer(Workspace& ws);
// Plays the selected sound through PLAYSND.BAT.
void playSelected(Workspace& ws);
