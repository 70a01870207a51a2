// The external sound player: the package OMBRELIX.DAT with the player and its
// command file, unpacked into a folder of this run's own, and the files that
// hand it one sound or song (PLAYSOUND.DAT, PLAYWORDS.DAT, PLAYSONG.IMF).
#pragma once
#include <sys/types.h>

#include <functional>
#include <string>
#include <vector>

#include "archive/archive_type.h"
#include "archive/sound_archive.h"
#include "console/console.h"
#include "platform/bytes.h"

// The package is three 20-byte directory records (a 12-byte name ended by
// 0x00, a signed 32-bit offset and a signed 32-bit length) and then the data.
constexpr int kPackageRecords = 3;
constexpr int kPackageRecordSize = 20;
constexpr int kPackageNameSize = 12;

struct PackedFile {
  std::string name;
  Bytes data;
};

// The files of a package that may be unpacked: records without a name, with a
// length of 0 or less, or naming anything but PLAYSND.BAT, VOXTRAM.EXE or
// SDL.DLL are left out. The data is what the package holds from the offset
// on, shorter (or empty) where the package ends first.
std::vector<PackedFile> packedFiles(const Bytes& package);

// The bytes of PLAYSOUND.DAT for entry `row`, laid out like a sound chunk of a
// Keen 4-6 audio file; empty when the row is no sound row or its data is empty.
Bytes buildPlaySound(const SoundArchive& archive, int row, SoundForm soundForm);

// The SHA-256 (hex) of the OMBRELIX.DAT this build made, the only package
// unpackPlayer accepts.
const std::string& playerPackageChecksum();

// Where the package is looked for, in order: the current folder, the
// installed share folder, the share folder of an installation moved
// elsewhere (`exeFolder`/../share/ombrelix) and, for a build tree, the
// executable's own folder. Folders given empty are left out.
std::vector<std::string> playerPackagePlaces(const std::string& shareFolder, const std::string& exeFolder);

// The player of this run: unpacked into a private folder (mode 0700, under
// the first of $XDG_RUNTIME_DIR, $TMPDIR, /dev/shm and /tmp that is a
// writable folder on a file system that lets programs run) that is removed
// when the run ends.
// Nothing of the player's names in the user's folders is ever read, run,
// replaced or deleted.
struct PlayerFiles {
  std::string folder;  // empty while playing is off
  // The command file and the player as unpacked, compared byte for byte
  // with the files before every run.
  std::vector<std::pair<std::string, Bytes>> unpacked;
  std::vector<std::string> written;  // names written into the folder
};

// Finds and checks the package (playerPackagePlaces) and unpacks it; tells the
// user when playing is off.
void unpackPlayer(Console& console, PlayerFiles& files);

// A sound as the player takes it. Byte forms and AdLib sounds travel in
// PLAYSOUND.DAT (buildPlaySound); a Keen 1-3 sound's words go as they are
// stored, so that the player sounds them at their own pitch and rate.
struct PlayRequest {
  Bytes playSound;  // PLAYSOUND.DAT; empty: nothing to play
  Bytes toneWords;  // word-form data (PLAYWORDS.DAT), empty for byte forms
};
PlayRequest playRequestFor(const SoundArchive& archive, int row, SoundForm soundForm);

// Plays a sound effect and returns when it has ended; an empty one is not
// played. A player that fails shows one line.
void playSound(Console& console, PlayerFiles& files, const PlayRequest& sound);
// Plays song data (type 0 or 1) at `ticksPerSecond`. The song plays while
// the console waits for a key: any key stops it and is consumed, and the
// song's end returns by itself. With VOXTRAM_WAV set the whole song is
// written before this returns. While it plays, `whilePlaying` (when given)
// gets the seconds since the player started, kPlayUpdateMilliseconds apart,
// and the screen it leaves is shown at once.
void playSong(Console& console, PlayerFiles& files, const Bytes& songData, int ticksPerSecond,
              const std::function<void(double seconds)>& whilePlaying = nullptr);
constexpr int kPlayUpdateMilliseconds = 50;

// Removes the private folder and what was written into it.
void removePlayerFiles(PlayerFiles& files);
