// The one record of a run: what was opened, the selection, the clipboards
// and the sound archive. It lives in main and is passed by reference.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "archive/archive_type.h"
#include "archive/sound_archive.h"
#include "console/console.h"
#include "platform/bytes.h"

struct Workspace {
  std::string target;
  std::string folder;     // up to and including the last separator
  std::string extension;  // the last four characters of the target, e.g. ".CK4"
  std::string exeName;
  int16_t gameIndex = 0;
  ArchiveType archiveType = ArchiveType::Unknown;
  SoundForm soundForm = SoundForm::Word;
  Bytes fileBytes;
  std::string lastKey;
  int16_t selectedRow = 0;
  int16_t selectedColumn = 0;
  Bytes soundClip;
  Bytes songClip;
  int32_t priorityClip = 0;
  Bytes nameClip;
  Bytes instrumentClip;
  int32_t listWord = 65535;
  SoundArchive archive;

  // The instrument of the selected entry as the list screen last decoded it
  // (indexes 1 to 17).
  std::array<int16_t, 18> instrumentValues{};

  Console console;
  // Player files this run wrote into the current folder; the end of the
  // program deletes exactly these.
  std::vector<std::string> playerFilesWritten;
  // Player files that were already there, byte for byte as the package holds
  // them (left by an earlier run that could not clean up): used, not deleted.
  std::vector<std::string> playerFilesFound;
};

// Reads one key into lastKey.
void readKey(Workspace& ws);
