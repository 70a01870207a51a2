// The games' own names for their sounds and songs. The chunks of the AUDIOT
// family carry no names, but the games address every chunk by a fixed number
// that their released or reconstructed sources name; these tables give those
// names to a list that would otherwise show none. They describe a file and
// are never written into it.
#pragma once
#include <span>
#include <string>
#include <string_view>

#include "archive/sound_archive.h"

// One game's numbering, as its AUDIO header of the MUSE sound tool lays the
// chunks out: the PC speaker sounds from chunk 0, the AdLib sounds (the same
// names in the same order) after them, the digitised sound slots, then the
// songs from `musicStart`.
struct GameSoundNames {
  std::string_view game;
  std::span<const int> rows;                     // game table rows that ship this layout
  std::span<const std::string_view> extensions;  // extension letters of its files
  std::span<const std::string_view> sounds;      // by sound number; "" where no name is known
  int musicStart = 0;                            // the chunk of the first song
  std::span<const std::string_view> music;       // by song number
};

// Every table, for callers that list them.
std::span<const GameSoundNames> gameSoundNameTables();

// The table for an opened archive, or nullptr. The game must be recognised by
// its row (a saved file's trailer keeps it) or by the last three characters
// of `extension` (any case), and the archive must have exactly the game's
// shape: as many PC speaker sounds, the first song at the game's first music
// chunk and as many songs. One more song is allowed only when it is an empty
// last chunk, as a header that ends with an extra offset of 0 gives.
const GameSoundNames* findGameSoundNames(int gameRow, const std::string& extension, const SoundArchive& archive);

// The game's name for an entry: a PC speaker sound and its AdLib twin share
// the sound's name, a song has its music name. Empty when there is no table,
// the entry is a reserved chunk, or the game's source leaves it unnamed.
// Songs are named by chunk number, so after the first song is removed the
// others keep their names and the removed one shows none.
std::string gameSoundName(const GameSoundNames* table, int entryIndex, const SoundArchive& archive);

// What the list shows in an entry's name column. The entry's own name comes
// first; the loader's placeholders "[IMF SONG]" and "<EMPTY>" and an empty
// name are none of its own, and the game's name shows in their place. A
// Wolfenstein 3-D song chunk is named by its tag ("<EMPTY>" for a stub).
struct ShownName {
  Bytes text;
  bool fromGame = false;  // the game's name, which the file does not hold
};
ShownName shownEntryName(const GameSoundNames* table, int entryIndex, const SoundArchive& archive);
