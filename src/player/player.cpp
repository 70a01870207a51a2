#include "player/player.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>

#include "app/errors.h"
#include "archive/audio_formats.h"
#include "console/dialogs.h"
#include "music/imf_song.h"
#include "music/wolf_song_chunk.h"
#include "platform/exit_cleanup.h"
#include "platform/files.h"
#include "platform/sha256.h"

// Written by the build beside the package it describes.
extern const char kPlayerPackageSha256[];

extern char** environ;

namespace {

constexpr const char* kUnpackableNames[] = {"PLAYSND.BAT", "VOXTRAM.EXE", "SDL.DLL"};
// The files the player is run from; they are compared with what was unpacked before each run.
constexpr const char* kRunNames[] = {"PLAYSND.BAT", "VOXTRAM.EXE"};
// No package of ours comes near this; a larger file is not read at all.
constexpr off_t kMaxPackageBytes = off_t{64} << 20;
// How often a playing song looks for a key or its end.
constexpr int kSongPollMilliseconds = 5;

// A regular file read whole: nothing for a FIFO, a device or a folder (which
// are never opened for long: O_NONBLOCK), nor for one longer than maxBytes.
std::optional<Bytes> readRegularFile(const std::string& path, off_t maxBytes) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  struct stat st {};
  std::optional<Bytes> out;
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size <= maxBytes) {
    Bytes data;
    data.resize(static_cast<size_t>(st.st_size));
    size_t done = 0;
    bool ok = true;
    while (ok && done < data.size()) {
      const ssize_t n = ::read(fd, data.data() + done, data.size() - done);
      if (n > 0)
        done += static_cast<size_t>(n);
      else if (n == 0 || errno != EINTR)
        ok = false;
    }
    if (ok) out = std::move(data);
  }
  ::close(fd);
  return out;
}

// Creates a new file in the private folder; never follows a link and never
// opens what is already there.
// 0, or the errno of the failure (the file is then gone again).
int createPrivateFile(const std::string& path, const Bytes& data, mode_t mode) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
  if (fd < 0) return errno;
  size_t done = 0;
  int error = 0;
  while (error == 0 && done < data.size()) {
    const ssize_t w = ::write(fd, data.data() + done, data.size() - done);
    if (w > 0)
      done += static_cast<size_t>(w);
    else if (w == 0)
      error = ENOSPC;
    else if (errno != EINTR)
      error = errno;
  }
  if (::close(fd) != 0 && error == 0) error = errno;
  if (error != 0) ::unlink(path.c_str());
  return error;
}

// ": the cause" of an errno, for a message.
std::string causeText(int error) {
  const std::string text = fileErrorText(systemError(error));
  return text.empty() ? std::string() : ": " + text;
}

// A folder the player can be written into and run from: the player is
// started from its folder, so a file system mounted noexec will not do.
bool usableBase(const char* folder) {
  if (!folder || folder[0] != '/') return false;
  struct stat st {};
  struct statvfs fs {};
  return ::stat(folder, &st) == 0 && S_ISDIR(st.st_mode) && ::access(folder, W_OK | X_OK) == 0 &&
         ::statvfs(folder, &fs) == 0 && !(fs.f_flag & ST_NOEXEC);
}

// A new folder of mode 0700 for this run; empty when none can be made. The
// shared-memory folder comes before /tmp: it lives in memory, so making and
// removing the folder never waits for a disk that other programs keep busy.
std::string makePrivateFolder() {
  const char* const bases[] = {std::getenv("XDG_RUNTIME_DIR"), std::getenv("TMPDIR"), "/dev/shm", "/tmp"};
  for (const char* base : bases) {
    if (!usableBase(base)) continue;
    std::string pattern = std::string(base) + (base[std::strlen(base) - 1] == '/' ? "" : "/") + "ombrelix-XXXXXX";
    if (::mkdtemp(pattern.data())) return pattern;
  }
  return {};
}

std::string executableFolder() {
  char link[PATH_MAX];
  const ssize_t n = ::readlink("/proc/self/exe", link, sizeof link - 1);
  if (n <= 0) return {};
  const std::string path(link, static_cast<size_t>(n));
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

void announceNoPackage(Console& console) {
  printText(console, "OMBRELIX.DAT must be in the sound file folder in order to listen to sounds!\n");
  askLine(console, "If it is absent you may edit and export sounds, just not listen to them.", false);
}

std::string privatePath(const PlayerFiles& files, const std::string& name) { return files.folder + "/" + name; }

// Playing ends for this run: the folder goes at once.
void turnPlayingOff(PlayerFiles& files) { removePlayerFiles(files); }

// Writes one of the files that hand a sound to the player, in place of the
// one written before.
bool writeHandOver(Console& console, PlayerFiles& files, const std::string& name, const Bytes& data) {
  const std::string path = privatePath(files, name);
  ::unlink(path.c_str());
  if (std::find(files.written.begin(), files.written.end(), name) == files.written.end()) {
    files.written.push_back(name);
    removeAtExit(path);
  }
  const int error = createPrivateFile(path, data, 0600);
  if (error == 0) return true;
  showNotice(console, "Could not write " + name + causeText(error) + ".");
  return false;
}

// The command file and the player as they were unpacked, byte for byte.
bool playerUnchanged(const PlayerFiles& files) {
  for (const auto& [name, content] : files.unpacked) {
    const std::optional<Bytes> now = readRegularFile(privatePath(files, name), kMaxPackageBytes);
    if (!now || *now != content) return false;
  }
  return !files.unpacked.empty();
}

// The environment of the player: the editor's own, with a relative
// VOXTRAM_WAV made absolute, as the player runs in its private folder.
std::vector<std::string> playerEnvironment() {
  std::vector<std::string> env;
  for (char** e = environ; e && *e; ++e) {
    std::string entry = *e;
    if (entry.rfind("VOXTRAM_WAV=", 0) == 0 && entry.size() > 12 && entry[12] != '/') {
      char cwd[PATH_MAX];
      if (::getcwd(cwd, sizeof cwd)) entry = "VOXTRAM_WAV=" + std::string(cwd) + "/" + entry.substr(12);
    }
    env.push_back(entry);
  }
  return env;
}

bool verbosePlayer() {
  const char* v = std::getenv("VOXTRAM_VERBOSE");
  return v && *v && std::strcmp(v, "0") != 0;
}

// Starts PLAYSND.BAT in the private folder with `args`; its output goes
// nowhere, so nothing the player or its libraries print reaches the screen.
// -1 when the player cannot be run.
pid_t startPlayer(Console& console, PlayerFiles& files, const std::vector<std::string>& args) {
  if (files.folder.empty()) return -1;
  if (!playerUnchanged(files)) {
    turnPlayingOff(files);
    showNotice(console, "The unpacked player was changed: playing is off.");
    return -1;
  }
  std::vector<std::string> argStrings = {"sh", "PLAYSND.BAT"};
  argStrings.insert(argStrings.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (auto& a : argStrings) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<std::string> envStrings = playerEnvironment();
  std::vector<char*> envp;
  for (auto& e : envStrings) envp.push_back(e.data());
  envp.push_back(nullptr);
  const bool verbose = verbosePlayer();
  const std::string folder = files.folder;
  // Only async-signal-safe calls after the fork: the window backend has threads.
  const pid_t pid = ::fork();
  if (pid == 0) {
    const int null = ::open("/dev/null", O_RDWR);
    if (null >= 0) {
      ::dup2(null, STDIN_FILENO);
      ::dup2(null, STDOUT_FILENO);
      if (!verbose) ::dup2(null, STDERR_FILENO);
    }
    if (::chdir(folder.c_str()) != 0) ::_exit(126);
    ::execve("/bin/sh", argv.data(), envp.data());
    ::_exit(127);
  }
  return pid;
}

int waitForChild(pid_t pid) {
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0)
    if (errno != EINTR) return -1;
  return status;
}

void reportPlayerStatus(Console& console, int status) {
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return;
  if (WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) return;
  const int code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  showNotice(console, "The player could not play this sound (exit status " + std::to_string(code) + ").");
}

bool wavRequested() {
  const char* wav = std::getenv("VOXTRAM_WAV");
  return wav && *wav;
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

std::vector<std::string> playerPackagePlaces(const std::string& shareFolder, const std::string& exeFolder) {
  std::vector<std::string> places = {"OMBRELIX.DAT"};
  if (!shareFolder.empty()) places.push_back(shareFolder + "/OMBRELIX.DAT");
  if (!exeFolder.empty()) {
    places.push_back(exeFolder + "/../" OMBRELIX_SHARE_RELATIVE "/OMBRELIX.DAT");
    places.push_back(exeFolder + "/OMBRELIX.DAT");
  }
  return places;
}

PlayRequest playRequestFor(const SoundArchive& archive, int row, SoundForm soundForm) {
  PlayRequest request;
  request.playSound = buildPlaySound(archive, row, soundForm);
  if (!request.playSound.empty() && soundForm == SoundForm::Word)
    request.toneWords = archive.entries[static_cast<size_t>(row)].data;
  return request;
}

void unpackPlayer(Console& console, PlayerFiles& files) {
  std::optional<Bytes> package;
  for (const std::string& place : playerPackagePlaces(OMBRELIX_SHARE_FOLDER, executableFolder())) {
    if (!fileExists(place)) continue;
    package = readRegularFile(hostPath(place), kMaxPackageBytes);
    if (package) break;
  }
  if (!package) {
    announceNoPackage(console);
    return;
  }
  if (sha256Hex(*package) != playerPackageChecksum()) {
    printText(console, "This OMBRELIX.DAT is not the player package of this Ombrelix: playing is off.\n");
    announceNoPackage(console);
    return;
  }
  files.folder = makePrivateFolder();
  if (files.folder.empty()) {
    showNotice(console, "Could not create a folder for the player: playing is off.");
    return;
  }
  removeAtExit(files.folder);
  // Written by the player itself when it finds no audio device.
  removeAtExit(privatePath(files, "PLAYSOUND.WAV"));
  cleanUpOnEndingSignals();
  std::vector<PackedFile> members = packedFiles(*package);
  for (PackedFile& file : members) {
    const std::string path = privatePath(files, file.name);
    const bool runnable = file.name != "SDL.DLL";
    if (const int error = createPrivateFile(path, file.data, runnable ? 0700 : 0600)) {
      turnPlayingOff(files);
      showNotice(console, "Could not write " + file.name + causeText(error) + "; playing is off.");
      return;
    }
    files.written.push_back(file.name);
    removeAtExit(path);
    if (runnable) files.unpacked.emplace_back(file.name, std::move(file.data));
  }
  for (const char* name : kRunNames)
    if (std::none_of(files.unpacked.begin(), files.unpacked.end(), [&](const auto& u) { return u.first == name; })) {
      turnPlayingOff(files);
      showNotice(console, std::string("The player package holds no ") + name + ": playing is off.");
      return;
    }
}

void playSound(Console& console, PlayerFiles& files, const PlayRequest& sound) {
  if (sound.playSound.empty()) return;
  if (files.folder.empty()) return;
  if (!writeHandOver(console, files, "PLAYSOUND.DAT", sound.playSound)) return;
  std::vector<std::string> args;
  if (!sound.toneWords.empty()) {
    if (!writeHandOver(console, files, "PLAYWORDS.DAT", sound.toneWords)) return;
    args = {"--words", "PLAYWORDS.DAT"};
  }
  const pid_t pid = startPlayer(console, files, args);
  if (pid < 0) return;
  stopChildAtExit(pid);
  const int status = waitForChild(pid);
  forgetChildAtExit(pid);
  reportPlayerStatus(console, status);
}

namespace {

// The foot line while a song plays, kept up to date by the second.
void showSongProgress(Console& console, long long played, long long length) {
  printFootMessage(console,
                   "Playing the song: " + std::to_string(played) + " of " + std::to_string(length) +
                       " seconds. Any key stops it.",
                   1);
  showScreen(console);
}

}  // namespace

void playSong(Console& console, PlayerFiles& files, const Bytes& songData, int ticksPerSecond,
              const std::function<void(double seconds)>& whilePlaying) {
  if (songData.empty() || files.folder.empty()) return;
  if (!writeHandOver(console, files, "PLAYSONG.IMF", songData)) return;
  const pid_t pid = startPlayer(console, files, {"--song", "PLAYSONG.IMF", "--rate", std::to_string(ticksPerSecond)});
  if (pid < 0) return;
  stopChildAtExit(pid);
  int status = 0;
  if (wavRequested()) {
    // A scripted run: the recording is whole before the next key is read.
    status = waitForChild(pid);
  } else {
    const long long length = wholeSeconds(songTotalTicks(songRecordsOf(songData)), ticksPerSecond);
    const auto started = std::chrono::steady_clock::now();
    auto shown = started - std::chrono::milliseconds(kPlayUpdateMilliseconds);
    long long shownSeconds = -1;
    for (;;) {
      const pid_t done = ::waitpid(pid, &status, WNOHANG);
      if (done == pid || (done < 0 && errno != EINTR)) break;
      const auto now = std::chrono::steady_clock::now();
      const bool redrawn = whilePlaying && now - shown >= std::chrono::milliseconds(kPlayUpdateMilliseconds);
      if (redrawn) {
        whilePlaying(std::chrono::duration<double>(now - started).count());
        shown = now;
      }
      // The foot line follows by the second, and over whatever was redrawn.
      const long long played =
          std::min<long long>(length, std::chrono::duration_cast<std::chrono::seconds>(now - started).count());
      if (redrawn || played != shownSeconds) {
        showSongProgress(console, played, length);
        shownSeconds = played;
      }
      if (keyWaiting(console, kSongPollMilliseconds)) {
        ::kill(pid, SIGTERM);
        pollKey(console);
        status = waitForChild(pid);
        break;
      }
    }
  }
  forgetChildAtExit(pid);
  reportPlayerStatus(console, status);
}

void removePlayerFiles(PlayerFiles& files) {
  if (files.folder.empty()) return;
  // Everything in the folder is this run's: what it wrote and what the
  // player wrote there (its fallback wave, or a file it was pointed at by a
  // relative name). Links inside are removed, never followed.
  std::error_code ec;
  std::filesystem::remove_all(files.folder, ec);
  forgetAtExit(files.folder);
  for (const char* name : {"PLAYSOUND.DAT", "PLAYWORDS.DAT", "PLAYSONG.IMF", "PLAYSOUND.WAV", "PLAYSND.BAT",
                           "VOXTRAM.EXE", "SDL.DLL"})
    forgetAtExit(privatePath(files, name));
  files = PlayerFiles{};
}
