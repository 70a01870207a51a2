// The one record of a run. It lives in main and is passed by reference; a
// routine that needs only a part of it (the console, the opened file, the
// archive) takes that part.
#pragma once
#include <array>
#include <cstdint>
#include <string>

#include "archive/archive_type.h"
#include "archive/game_sound_names.h"
#include "archive/sound_archive.h"
#include "console/console.h"
#include "platform/bytes.h"
#include "player/player.h"

// The file the run works on and what identification made of it.
struct OpenedFile {
  std::string target;
  std::string folder;     // up to and including the last separator
  std::string extension;  // the last four characters of the target, e.g. ".CK4"
  std::string exeName;
  int16_t gameIndex = 0;
  ArchiveType archiveType = ArchiveType::Unknown;
  SoundForm soundForm = SoundForm::Word;
  Bytes fileBytes;
  int32_t listWord = 65535;
  // IMF ticks per second of the file's songs (songTempoFor).
  int32_t songTempo = 560;
  bool fromTrailer = false;  // gameIndex and archiveType are those the data file's trailer names
  bool audiotTwin = false;   // AUDIOT data under a Keen 1-3 type extension (identifyGame)
};

// The selected field of the sound list: the entry's row and the column (0
// data, 1 priority, 2 name, 3 to 19 the instrument bytes).
struct Selection {
  int16_t selectedRow = 0;
  int16_t selectedColumn = 0;
};

// One clipboard for each kind of field.
struct Clipboards {
  Bytes soundClip;
  Bytes songClip;
  int32_t priorityClip = 0;
  Bytes nameClip;
  Bytes instrumentClip;
};

struct Workspace {
  OpenedFile file;
  Selection selection;
  Clipboards clips;
  SoundArchive archive;
  // The instrument of the selected entry as the list screen last decoded it
  // (indexes 1 to 17).
  std::array<int16_t, 18> instrumentValues{};
  std::string lastKey;
  // The game's own names for the entries of the loaded archive, or nullptr.
  const GameSoundNames* gameNames = nullptr;
  Console console;
  PlayerFiles player;
};

// Reads one key into lastKey.
void readKey(Workspace& ws);
// The clean-up at the end of every run: removes the player's folder, stops a
// player still running and restores the console.
void cleanUp(Workspace& ws);
