// Opening a game's sound file the way the editor does: the name's letters
// and the content decide the game and the layout, the header and dictionary
// come from beside the file or from the game's executable. Where the editor
// would ask (another executable), the batch command line stops with an error
// naming what is missing.
#pragma once
#include <optional>
#include <string>

#include "archive/archive_type.h"
#include "archive/game_sound_names.h"
#include "archive/sound_archive.h"
#include "batch/batch_error.h"

struct OpenedSoundFile {
  std::string folder;     // as given, up to and including its last separator
  std::string target;     // the file's name in upper case (the data file for a header or dictionary)
  std::string extension;  // the last four characters of the target, e.g. ".CK4"
  std::string exeName;
  int16_t gameIndex = 0;
  ArchiveType archiveType = ArchiveType::Unknown;
  bool fromTrailer = false;  // identified by a saved data file's trailer
  bool audiotTwin = false;   // AUDIOT data under the extension of a Keen 1-3 type game
  SoundForm soundForm = SoundForm::Word;
  int32_t listWord = 65535;
  int32_t songTempo = 560;  // IMF ticks per second of the file's songs (archiveSongTempo)
  // Whether a loader ran: the archive types without one open an empty table.
  bool loaded = false;
  SoundArchive archive;
  // The game's own names for the entries, where the archive has the game's shape.
  const GameSoundNames* gameNames = nullptr;

  std::string path() const { return folder + target; }
};

// `executable` stands in for the game's executable where the loader needs it
// (the editor's question for another one).
Result<OpenedSoundFile, BatchError> openSoundFile(const std::string& path,
                                                  const std::optional<std::string>& executable);
