#include "player/player.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "app/errors.h"
#include "app/file_access.h"
#include "archive/audio_formats.h"
#include "console/dialogs.h"
#include "platform/files.h"
#include "player/sha256.h"

// Written by the build beside the package it describes.
extern const char kPlayerPackageSha256[];

namespace {

constexpr const char* kUnpackableNames[] = {"PLAYSND.BAT", "VOXTRAM.EXE", "SDL.DLL"};

bool listed(const std::vector<std::string>& names, const std::string& name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

enum class Unpacked { Written, AlreadyThere, Failed };

// Creates the file only when nothing of that name (in any case, a dangling
// link too) is there yet, so the unpacking never replaces what the user had
// in the folder. The command file and the player get the run bit.
Unpacked createPlayerFile(const PackedFile& file) {
  const std::string host = hostPath(file.name);
  const mode_t mode = file.name == "SDL.DLL" ? 0666 : 0777;  // the umask applies
  const int fd = ::open(host.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
  if (fd < 0) return errno == EEXIST ? Unpacked::AlreadyThere : Unpacked::Failed;
  size_t done = 0;
  bool ok = true;
  while (ok && done < file.data.size()) {
    const ssize_t w = ::write(fd, file.data.data() + done, file.data.size() - done);
    if (w > 0)
      done += static_cast<size_t>(w);
    else if (w == 0 || errno != EINTR)
      ok = false;
  }
  if (::close(fd) != 0) ok = false;
  if (!ok) ::unlink(host.c_str());
  return ok ? Unpacked::Written : Unpacked::Failed;
}

void announceNoPackage(Console& console) {
  printText(console, "OMBRELIX.DAT must be in the sound file folder in order to listen to sounds!\n");
  askLine(console, "If it is absent you may edit and export sounds, just not listen to them.", false);
}

// Only a player that this run unpacked is ever started: PLAYSND.BAT runs
// VOXTRAM.EXE beside it, so both must be ours.
bool usable(const PlayerFiles& files, const std::string& name) {
  return listed(files.written, name) || listed(files.found, name);
}

bool playerReady(const PlayerFiles& files) { return usable(files, "PLAYSND.BAT") && usable(files, "VOXTRAM.EXE"); }

// Whether the file of that name holds exactly the package's bytes.
bool sameAsPackaged(const PackedFile& file) {
  const std::optional<Bytes> there = readFileBytes(file.name);
  return there && *there == file.data;
}

}  // namespace

const std::string& playerPackageChecksum() {
  static const std::string checksum = kPlayerPackageSha256;
  return checksum;
}

std::vector<PackedFile> packedFiles(const Bytes& package) {
  std::vector<PackedFile> files;
  for (int r = 0; r < kPackageRecords; ++r) {
    const Bytes record = sliceBytes(package, r * kPackageRecordSize, kPackageRecordSize);
    if (record.size() < static_cast<size_t>(kPackageRecordSize)) continue;
    const size_t end = record.find('\0');
    if (end == Bytes::npos || end == 0) continue;
    const std::string name = record.substr(0, end);
    const int32_t offset = readS32(record, kPackageNameSize);
    const int32_t length = readS32(record, kPackageNameSize + 4);
    if (length <= 0) continue;
    // A name with a folder in it, or of a file the program does not know,
    // is never written.
    if (std::none_of(std::begin(kUnpackableNames), std::end(kUnpackableNames),
                     [&](const char* known) { return name == known; }))
      continue;
    files.push_back({name, sliceBytes(package, offset, length)});
  }
  return files;
}

Bytes buildPlaySound(const SoundArchive& archive, int row, SoundForm soundForm) {
  if (row < 0 || row >= archive.entryCount || row >= static_cast<int>(archive.entries.size())) return {};
  const SoundEntry& entry = archive.entries[static_cast<size_t>(row)];
  if (entry.data.empty() || static_cast<int64_t>(row) >= 2 * static_cast<int64_t>(archive.pcCount)) return {};
  Bytes out;
  const uint32_t priority = static_cast<uint32_t>(entry.priority) & 0xFFFF;
  if (soundForm == SoundForm::Word) {
    // Tone words become a byte per tone and the closing 0x00.
    const Bytes tones = pcWordsToBytes(entry.data);
    appendU32(out, static_cast<uint32_t>(tones.empty() ? 0 : tones.size() - 1));
    appendU16(out, priority);
    out += tones.empty() ? Bytes(1, '\0') : tones;
  } else if (row < archive.pcCount) {
    appendU32(out, static_cast<uint32_t>(entry.data.size() - 1));
    appendU16(out, priority);
    out += entry.data;
  } else {
    // The player reads AdLib notes at twice the game's rate, so each note
    // byte (all but the closing one) goes in twice.
    Bytes notes;
    for (size_t i = 0; i + 1 < entry.data.size(); ++i) notes.append(2, entry.data[i]);
    appendU32(out, static_cast<uint32_t>(notes.size()));
    appendU16(out, priority);
    // The instrument is always 17 bytes long in the file so that the layout
    // stays readable when an entry holds a shorter one.
    Bytes instrument = entry.instrument.substr(0, kInstrumentBytes);
    instrument.resize(kInstrumentBytes, '\0');
    out += instrument;
    out += notes;
    out.push_back('\0');
  }
  return out;
}

void unpackPlayer(Console& console, PlayerFiles& files) {
  if (!fileExists("OMBRELIX.DAT")) {
    announceNoPackage(console);
    return;
  }
  const Bytes package = readWholeFile(console, "OMBRELIX.DAT");
  if (sha256Hex(package) != playerPackageChecksum()) {
    printText(console, "This OMBRELIX.DAT is not the player package of this Ombrelix: playing is off.\n");
    announceNoPackage(console);
    return;
  }
  std::vector<std::string> leftAlone;
  for (const PackedFile& file : packedFiles(package)) {
    switch (createPlayerFile(file)) {
      case Unpacked::Written: files.written.push_back(file.name); break;
      case Unpacked::AlreadyThere:
        if (sameAsPackaged(file))
          files.found.push_back(file.name);
        else if (file.name != "SDL.DLL")
          leftAlone.push_back(file.name);
        break;
      case Unpacked::Failed: showNotice(console, "Could not write " + file.name + "."); break;
    }
  }
  if (!leftAlone.empty()) {
    const bool both = leftAlone.size() > 1;
    printText(console, leftAlone[0] + (both ? " and " + leftAlone[1] + " were" : " was") +
                           " already in this folder and left alone: playing is off.\n");
    askLine(console, "You may edit and export sounds, just not listen to them.", false);
  }
}

void playSound(Console& console, PlayerFiles& files, const Bytes& sound) {
  if (sound.empty()) return;
  if (!writeWholeFile(console, "PLAYSOUND.DAT", sound)) return;
  if (!listed(files.written, "PLAYSOUND.DAT")) files.written.push_back("PLAYSOUND.DAT");
  if (playerReady(files)) runCommandFile("PLAYSND.BAT");
}

void removePlayerFiles(PlayerFiles& files) {
  static const char* const kOrder[] = {"PLAYSOUND.DAT", "PLAYSND.BAT", "VOXTRAM.EXE", "SDL.DLL"};
  for (const char* name : kOrder)
    if (listed(files.written, name)) removeFile(name);
  files.written.clear();
}
