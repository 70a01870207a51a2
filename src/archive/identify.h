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
