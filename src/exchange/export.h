#pragma once
#include <string>
struct Workspace;

enum class ExportMode { AskAll = 0, BitmapFile = 1, RawFile = 2, WaveFile = 3, SongFile = 4 };

void exportSounds(Workspace& ws, ExportMode mode);
