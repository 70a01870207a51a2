// Loading the opened file into the archive, with the lines the console shows
// on the way and the prompt for a game executable that is not there.
#pragma once
#include "app/workspace.h"

// The opened file as an SND file.
void loadSndFile(Console& console, OpenedFile& file, SoundArchive& archive);
// The opened file as AUDIOT data, with its header and dictionary from the
// folder or the game's executable; decides the archive type.
void loadAudioArchive(Console& console, OpenedFile& file, SoundArchive& archive);
// The dictionary a rebuilt compressed archive is coded with: the AUDIODCT of
// the extension in the file's folder, else the one in the game's executable
// there (the files the loader would read it from); none when neither is
// there or holds one, or it is the pass-through dictionary.
std::shared_ptr<const HuffmanForm> findCodingForm(Console& console, OpenedFile& file);
