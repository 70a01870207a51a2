// The built-in table of the games this editor serves.
#pragma once
#include <cstdint>
#include <string>

#include "archive/archive_type.h"

struct GameProfile {
  const char* name;
  ArchiveType archiveType;
  int32_t headerOffset;
  int32_t dictionaryOffset;
  int32_t songTableValue;
  int32_t firstSongOffset;
  int32_t gameFirstSong;
  int32_t songTempo;  // IMF ticks per second of the game's songs
};

constexpr int kGameRows = 46;
// Groups of three sound file extension letters; row g has characters 3g-2 to
// 3g. Row 45 has none (three blanks); row 46 (Catacomb Abyss) follows it.
extern const char kGameExtensions[];

// Row `index` (1 to kGameRows); any other index gives an empty name and zero values.
const GameProfile& gameRow(int index);
// The three extension letters of a row; empty for row 45 and rows outside the table.
std::string extensionLetters(int index);
// The file extension of a row: "." and its letters without the leading
// blanks ("." alone for a row without letters).
std::string rowExtension(int index);
// The row whose executable (name + ".EXE") the file name is; the last such
// row when several share a name, 0 when none does.
int executableRow(const std::string& fileName);
// The IMF ticks per second a song plays at. A song of an archive takes its
// game row's tempo (gameIndex 1 to 45). A lone song file (gameIndex 0, or any
// index outside the table) plays at 700 when its name ends ".WLF" (in any
// case), at 280 when a file of Duke Nukem II lies in its folder
// (kDukeNukem2Files; the caller looks), otherwise at 560.
int32_t songTempoFor(int gameIndex, const std::string& loneSongName = "", bool dukeNukem2Beside = false);
// The files whose presence beside a lone song makes it a Duke Nukem II song:
// the game's archive and executable, and the members unpacked from the
// archive that no other game of the table has (its AUDIOT and AUDIOHED).
inline constexpr const char* kDukeNukem2Files[] = {"NUKEM2.CMP", "NUKEM2.EXE", "AUDIOHED.MNI", "AUDIOT.MNI"};
// The tempos a song can be asked to play at (the batch's --rate).
inline constexpr int32_t kSongTempos[] = {280, 560, 700};
// The tempo of an opened archive's songs: the Wolfenstein 3-D family's
// extensions (.WL1 to .WL6, Spear's .SOD and .SDM) play at 700 whatever row
// the file landed on (a .WL6 file has no row of its own and is read by
// content), every other file at its row's tempo.
int32_t archiveSongTempo(int gameIndex, const std::string& extension);
// The extension an exported song gets so that other players take its tempo
// from the name as AdPlug does: ".WLF" for 700 ticks a second, ".IMF" otherwise.
std::string songFileExtension(int32_t ticksPerSecond);

// The row whose letters begin at the first place the three letters occur in
// kGameExtensions, as identification finds a row (the search is not aligned
// to groups of three); 0 when they occur nowhere.
int rowOfLetters(const std::string& letters);

// The game that ships AUDIOT data under the extension of a Keen 1-3 type row:
// .WL1 and .WL2 (the STRYKER rows 41 and 42) are also Wolfenstein 3-D's
// extensions (row 43), .MNI (the COSMO rows 12 to 14) also Duke Nukem II's
// (row 21). 0 for every other row.
int audiotTwinRow(int row);
// Whether the game reads its songs as bare IMF records (type 0, without a
// length word): Cosmo's Cosmic Adventure (rows 12 to 14) and Duke Nukem II
// (row 21).
bool readsBareSongs(int row);
