#pragma once
#include <string>
struct Workspace;

enum class ExportMode { AskAll = 0, BitmapFile = 1, RawFile = 2, WaveFile = 3, SongFile = 4 };

// Exports the selected entry (asking for a file name), or everything into an
// export folder beside the loaded file with LIST.TXT and LIST.DAT (AskAll).
void exportSounds(Workspace& ws, ExportMode mode);

// The writers of one entry. basePath is used as given, with the file's
// extension appended. Each returns false when the file could not be written
// (a message naming the file has been shown).
bool writeBitmapFile(Workspace& ws, int index, const std::string& basePath);
// basePath + the loaded file's extension for entries below firstSong, else
// basePath + ".IMF".
bool writeRawSoundFile(Workspace& ws, int index, const std::string& basePath);
bool writeWaveFile(Workspace& ws, int index, const std::string& basePath);
