// Opening a game's sound file the way the editor does: the name's letters
// and the content decide the game and the layout, the header and dictionary
// come from beside the file or from the game's executable. Where the editor
// would ask (another executable), the batch command line stops with an error
// naming what is missing.
#pragma once
#include <memory>
#include <optional>
#include <string>

#include "archive/archive_type.h"
#include "archive/audio_formats.h"
#include "archive/game_sound_names.h"
#include "archive/identify.h"
#include "archive/sound_archive.h"
#include "batch/batch_error.h"

struct OpenedSoundFile : SoundFileIdentity {
  std::string folder;  // as given, up to and including its last separator
  std::string target;  // the file's name in upper case (the data file for a header or dictionary)
  // Whether a loader ran: the archive types without one open an empty table.
  bool loaded = false;
  SoundArchive archive;
  // For data loaded compressed: the dictionary and stored chunks a save codes it with.
  std::shared_ptr<const HuffmanForm> huffman;
  // The game's own names for the entries, where the archive has the game's shape.
  const GameSoundNames* gameNames = nullptr;

  std::string path() const { return folder + target; }
};

// The game's executable as the searches read it: unpacked in memory when it
// is LZEXE-packed.
Result<Bytes, BatchError> readGameExecutable(const std::string& path);
// `executable` stands in for the game's executable where the loader needs it
// (the editor's question for another one).
Result<OpenedSoundFile, BatchError> openSoundFile(const std::string& path,
                                                  const std::optional<std::string>& executable);
// openSoundFile for the commands that work on the entries: a file whose
// layout no loader reads (the editor's table opens empty) is refused.
Result<OpenedSoundFile, BatchError> openLoadedSoundFile(const std::string& path,
                                                        const std::optional<std::string>& executable);
// An entry's index as typed on the command line (`given`), checked against
// the file's table: a whole number from 0 below the entry count.
Result<int, BatchError> entryIndexArgument(const OpenedSoundFile& file, const std::string& given);

// A song file on its own, which the editor opens in its song editor: an .IMF
// or .WLF file, or a song under a name that does not say so (Cosmo's M*.MNI).
struct LoneSongFile {
  Bytes data;
  // IMF ticks per second, as the editor plays it (songTempoFor): 700 for a
  // .WLF file, 280 beside a file of Duke Nukem II, else 560.
  int32_t songTempo = 560;
};
Result<LoneSongFile, BatchError> openLoneSong(const std::string& path);
// Whether a file of Duke Nukem II (kDukeNukem2Files) lies in the folder (as
// splitFolder gives it), where a lone song plays at the game's 280 ticks.
bool dukeNukem2Beside(const std::string& folder);
// The tempo of a --rate option (280, 560 or 700), or `otherwise` without one.
Result<int32_t, BatchError> songTempoArgument(const std::optional<std::string>& given, int32_t otherwise);
