// Saving the archive beside the opened file, with the save-as prompt, the
// questions before files of another data file are replaced, and the messages
// of a save that is refused or fails.
#pragma once
#include <string>
#include <vector>

#include "app/workspace.h"

enum class SaveMode { Quick, SaveAs };

struct SaveReport {
  bool saved = false;
  std::vector<std::string> written;  // the names of the files written, the data file first
  // One line for the user: the files written and the patch the game's
  // executable needs to use them, or that nothing was saved; empty when
  // there is nothing to tell.
  std::string notice;
  // The part of the notice about the patch; empty when the game needs none.
  std::string patchNote;
  // The part of the notice about the originals kept (FILE.orig) the first
  // time the save replaced the game's own files; empty when none was kept.
  std::string originalsNote;
  explicit operator bool() const { return saved; }
};

// Saves the archive under a name asked for (SaveAs) or under its own
// (Quick). Nothing is saved when the name is not given, when the user keeps a
// header or dictionary that belongs to another data file, or when the save
// is refused or fails (with its message shown). A save as changes the
// target; an archive loaded compressed is saved compressed with the
// dictionary it was loaded with (refused when that cannot code a byte).
SaveReport saveArchive(Console& console, OpenedFile& file, const SoundArchive& archive, SaveMode mode);
// Writes PATCH.TXT beside the archive when the game needs one and none exists.
void writePatchScript(Console& console, const OpenedFile& file, const SoundArchive& archive, const std::string& name);
// The line saying which files were written, and into which folder when it is given.
std::string writtenFilesLine(const SaveReport& report, const std::string& folder = "");
