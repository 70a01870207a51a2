// Saving the archive beside the opened file, with the save-as prompt and the
// messages of a save that is refused or fails.
#pragma once
#include <string>

#include "app/workspace.h"

enum class SaveMode { Quick, SaveAs };

// Saves the archive under a name asked for (SaveAs) or under its own
// (Quick); false when nothing was saved (cancelled, refused or failed, with
// its message shown). A save as changes the target; an archive loaded
// compressed is saved, and from then on known, as pass-through.
bool saveArchive(Console& console, OpenedFile& file, const SoundArchive& archive, SaveMode mode);
// Writes PATCH.TXT beside the archive when the game needs one and none exists.
void writePatchScript(Console& console, const OpenedFile& file, const SoundArchive& archive, const std::string& name);
