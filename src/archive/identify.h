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
  bool fromTrailer = false;  // the row and the type are those a saved data file's trailer names
  // AUDIOT data found under the extension of a Keen 1-3 type game
  // (audiotTwinRow): the row is that of the game that ships it, and the data
  // is uncompressed unless a dictionary is found.
  bool audiotTwin = false;
};

// What lies beside the opened file, as far as identification asks.
struct FilesBeside {
  bool daveGame = false;     // DAVEGAME.EXE
  bool audioHeader = false;  // AUDIOHED with the opened file's extension, in any case
};

// Decides from the file's trailer ("MoZa" after the row and type bytes of a
// data file this program saved), else from the extension's letters in the
// game table, else from the content. A DAV file with AUDIO in its name is
// Dave's when DAVEGAME.EXE lies beside it. A file that the extension's row
// would give the Keen 1-3 loader, but that is no SND bank and has an AUDIOHED
// of its extension beside it, is the AUDIOT data of the other game with that
// extension (Wolfenstein 3-D's .WL1, Duke Nukem II's .MNI); that test takes
// the extension's letters in any case.
GameIdentity identifyGame(const Bytes& content, const std::string& target, const std::string& extension,
                          const FilesBeside& beside);

// Whether the content is a Keen 1-3 type sound bank: it starts with the
// "SND" or "SPK" signature and a zero byte, or its 16-bit length field at
// offset 4 is the file's length and its records fit inside it.
bool isSndBank(const Bytes& content);
