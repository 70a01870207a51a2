// The external sound player: the package OMBRELIX.DAT with the player and its
// command file, and PLAYSOUND.DAT, the one sound handed to it.
#pragma once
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

// The player's files of this run in the current folder.
struct PlayerFiles {
  // Written by this run; the end of the program deletes exactly these.
  std::vector<std::string> written;
  // Already there, byte for byte as the package holds them (left by an
  // earlier run that could not clean up): used, not deleted.
  std::vector<std::string> found;
};

// Unpacks the player package OMBRELIX.DAT into the current folder.
void unpackPlayer(Console& console, PlayerFiles& files);
// Hands a sound (buildPlaySound) to the player through PLAYSND.BAT; an empty
// one is not played.
void playSound(Console& console, PlayerFiles& files, const Bytes& sound);
// Deletes the files this run wrote, in the order the package names them.
void removePlayerFiles(PlayerFiles& files);
