// Which game a sound file belongs to and which layout it has.
#pragma once
#include <cstdint>
#include <string>

#include "archive/archive_type.h"
#include "platform/bytes.h"

struct GameIdentity {
  int16_t gameIndex = 0;  // the game table row; -1 for the layouts no row has
  ArchiveType archiveType = ArchiveType::Unknown;
  std::string exeName;  // the row's executable
};

// Decides from the file's trailer ("MoZa" after the row and type bytes of a
// data file this program saved), else from the extension's letters in the
// game table, else from the content. A DAV file with AUDIO in its name is
// Dave's when DAVEGAME.EXE lies beside it (`daveGameBeside`).
GameIdentity identifyGame(const Bytes& content, const std::string& target, const std::string& extension,
                          bool daveGameBeside);

// The data file that a dictionary or header file stands for (AUDIODCT or
// AUDIOHED in its name): AUDIO + extension when the folder holds it, AUDIOT +
// extension otherwise. Any other file name stands for itself.
std::string dataFileOf(const std::string& folder, const std::string& target, const std::string& extension);
