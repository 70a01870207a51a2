// The game with the archive as it is now: the files a game folder needs in
// the form the game reads them, and a copy of that folder to start the game
// from in DOSBox.
//
// What the game reads, by game:
// - a game that keeps its header and dictionary (Keen 4-6, Keen Dreams) or
//   its SND bank (Keen 2 and 3) in its executable: the executable patched
//   (patched_executable.h), under its own name, and the data file;
// - every other game: the files a save writes (the data file with AUDIOHED,
//   and AUDIODCT where the save writes one, or the SND file), under their
//   own names;
// - a sound file unpacked from a COSMO-type archive whose list file (its
//   ARCHIVE.TXT beside it) names it: that archive packed again from the
//   listed members, the sound file among them in its saved form.
// DOSBox is given a configuration (dosboxConfiguration) that mounts the
// copy as drive C:, turns on its Sound Blaster 16 with the OPL (AdLib) chip
// and the PC speaker, runs the game's executable and quits when it ends.
#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "archive/audio_formats.h"
#include "archive/identify.h"
#include "archive/sound_archive.h"
#include "exe/patched_executable.h"
#include "platform/bytes.h"
#include "platform/result.h"

struct GameTrialRequest {
  const SoundArchive* archive = nullptr;
  SoundFileIdentity identity;
  std::string folder;  // the sound file's folder (a program path ending in a separator, or empty)
  std::string target;  // the sound file's name in that folder
  uint64_t dataLength = 0;  // the length of the data file as it was read
  // The executable to use instead of folder + identity.exeName.
  std::optional<std::string> executable;
  // For data loaded compressed: the dictionary and stored chunks it was read
  // with, so that the game gets it coded as it shipped (only the header changes).
  std::shared_ptr<const HuffmanForm> huffman;
};

enum class TrialFault {
  NotWritable,        // the layout has no save form
  ByteNotCoded,       // the game's dictionary has no code for a byte of a changed chunk (cause says which)
  SndTooLong,         // the SND file would pass its 16-bit length
  ExecutableMissing,  // the game's executable is not there
  ExecutableUnreadable,
  NotRunnable,  // the executable's name is no DOS program name
  Patch,        // the executable cannot be patched (patch says why)
  FileUnreadable,  // a file of the game folder or an archive member cannot be read
  FolderTooLarge,  // the game folder is more than a game's folder
  CannotWrite,     // the copy cannot be written
  DosboxMissing,   // no dosbox program on $PATH
  DosboxFailed,    // it could not be started
};

struct TrialRefusal {
  TrialFault fault = TrialFault::NotWritable;
  std::string path;   // the file it is about
  std::string cause;  // the system's words, where there are some
  ExePatchRefusal patch;
};
// The reason as a sentence for the user, and the same after the path and ": ".
std::string trialRefusalCause(const TrialRefusal& refusal);
std::string trialRefusalText(const TrialRefusal& refusal);

struct GameFiles {
  // Names in the game folder and their contents, written over the copy.
  std::vector<std::pair<std::string, Bytes>> files;
  std::string exeName;     // the program DOSBox runs (a name of `files` or of the folder)
  std::string exeSource;   // the executable as read
  std::optional<PatchedExecutable> patched;  // where the game reads from its executable
  std::string cosmoArchive;  // the COSMO-type archive packed again, when there is one
};

// The files of the game form of the archive. The executable is read (and
// patched) only for a game that reads its sounds from it; it must be there
// for every game, as it is what is run.
Result<GameFiles, TrialRefusal> buildGameFiles(const GameTrialRequest& request);

// The patched executable alone: refused (TrialFault::Patch with
// NothingToPatch) for a game that reads nothing from its executable.
Result<PatchedExecutable, TrialRefusal> buildPatchedExecutable(const GameTrialRequest& request);

// The DOSBox configuration that runs `exeName` from the host folder `gameFolder`.
std::string dosboxConfiguration(const std::string& gameFolder, const std::string& exeName);

// The copy of the game folder in `destination` (a host folder that is
// missing or empty): destination/game holds the game folder's regular files
// with `files` written over them, destination/dosbox.conf the configuration.
struct TrialFolder {
  std::string gameFolder;     // host path
  std::string configuration;  // host path of dosbox.conf
};
Result<TrialFolder, TrialRefusal> writeTrialFolder(const GameTrialRequest& request, const GameFiles& files,
                                                   const std::string& destination);

// The copy in a new scratch folder of this run's own (makeScratchFolder),
// and DOSBox started on it beside this program: it runs on by itself, its
// output in dosbox.log beside the configuration. The scratch folder is left
// for the game, which may run longer than the editor.
Result<TrialFolder, TrialRefusal> startGameTrial(const GameTrialRequest& request, const GameFiles& files);
