#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <thread>

#include "console/fed_console.h"
#include "fixtures.h"
#include "platform/exit_cleanup.h"
#include "platform/files.h"
#include "player/player.h"
#include "support/program_run.h"
#include "support/song_archives.h"

namespace {

// One PC speaker sound of three tone words.
Bytes oneSound() {
  return buildSndFile({{bytesOf({0x10, 0x27, 0x20, 0x4E, 0x00, 0x00, 0xFF, 0xFF}), 5, "TONES"}});
}
constexpr size_t kOneSoundWavBytes = 44 + 2 * 908;

enum class Planted { Fifo, LinkToDevZero, LinkOutside, OwnFile };

// What the user's folder holds under a player file's name before the run.
void plant(const ScratchFolder& dir, const std::string& name, Planted kind) {
  const std::string path = dir.file(name);
  switch (kind) {
    case Planted::Fifo: ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0); break;
    case Planted::LinkToDevZero: ASSERT_EQ(::symlink("/dev/zero", path.c_str()), 0); break;
    case Planted::LinkOutside:
      ASSERT_EQ(::symlink(dir.file("outside/KEEP.TXT").c_str(), path.c_str()), 0);
      break;
    case Planted::OwnFile:
      // A command file or program of the user's own: run, it would leave RAN.
      dir.write(name, "#!/bin/sh\necho ran > '" + dir.file("RAN") + "'\n");
      ASSERT_EQ(::chmod(path.c_str(), 0755), 0);
      break;
  }
}

// Whether the name is still exactly what plant() made.
::testing::AssertionResult untouched(const ScratchFolder& dir, const std::string& name, Planted kind) {
  const std::string path = dir.file(name);
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0) return ::testing::AssertionFailure() << "gone";
  std::error_code ec;
  switch (kind) {
    case Planted::Fifo:
      return S_ISFIFO(st.st_mode) ? ::testing::AssertionSuccess() : ::testing::AssertionFailure() << "no FIFO";
    case Planted::LinkToDevZero:
      return std::filesystem::read_symlink(path, ec) == "/dev/zero" ? ::testing::AssertionSuccess()
                                                                     : ::testing::AssertionFailure() << "link changed";
    case Planted::LinkOutside:
      if (!S_ISLNK(st.st_mode)) return ::testing::AssertionFailure() << "no link";
      return dir.read("outside/KEEP.TXT") == "the user's own file\n"
                 ? ::testing::AssertionSuccess()
                 : ::testing::AssertionFailure() << "the file outside was written";
    case Planted::OwnFile:
      return startsWith(dir.read(name), "#!/bin/sh\necho ran") ? ::testing::AssertionSuccess()
                                                              : ::testing::AssertionFailure() << "replaced";
  }
  return ::testing::AssertionFailure();
}

TEST(PlayerFolder, FilesOfThePlayersNamesInTheUsersFolderAreNeverUsed) {
  const char* const names[] = {"PLAYSND.BAT",   "VOXTRAM.EXE",   "SDL.DLL",     "PLAYSOUND.DAT",
                               "PLAYWORDS.DAT", "PLAYSOUND.WAV", "PLAYSONG.IMF"};
  const Planted kinds[] = {Planted::Fifo, Planted::LinkToDevZero, Planted::LinkOutside, Planted::OwnFile};
  for (const char* name : names)
    for (const Planted kind : kinds) {
      const std::string what = std::string(name) + " kind " + std::to_string(static_cast<int>(kind));
      ScratchFolder dir;
      dir.write("SOUNDS.CK1", oneSound());
      dir.write("outside/KEEP.TXT", "the user's own file\n");
      dir.write("run/.keep", "");
      plant(dir, name, kind);
      const RunResult r = dir.run({"SOUNDS.CK1"}, "Space\nEsc\n",
                                  {"VOXTRAM_WAV=" + dir.file("OUT.WAV"), "XDG_RUNTIME_DIR=" + dir.file("run")});
      ASSERT_EQ(r.exitStatus, 0) << what << r.stdErr;
      EXPECT_EQ(dir.read("OUT.WAV").size(), kOneSoundWavBytes) << what;
      EXPECT_TRUE(untouched(dir, name, kind)) << what;
      EXPECT_FALSE(dir.exists("RAN")) << what;
      EXPECT_EQ(folderEntries(dir.file("run")), std::vector<std::string>{".keep"}) << what;
    }
}

TEST(PlayerFolder, TheFallbackWaveStaysInThePrivateFolder) {
  // No audio device and no VOXTRAM_WAV: the player writes PLAYSOUND.WAV in
  // its own folder, never through a link of that name in the user's.
  ScratchFolder dir;
  dir.write("SOUNDS.CK1", oneSound());
  dir.write("outside/KEEP.TXT", "the user's own file\n");
  dir.write("run/.keep", "");
  plant(dir, "PLAYSOUND.WAV", Planted::LinkOutside);
  const RunResult r =
      dir.run({"SOUNDS.CK1"}, "Space\nEsc\n", {"SDL_AUDIODRIVER=dummy", "XDG_RUNTIME_DIR=" + dir.file("run")});
  ASSERT_EQ(r.exitStatus, 0) << r.stdErr;
  EXPECT_TRUE(untouched(dir, "PLAYSOUND.WAV", Planted::LinkOutside));
  EXPECT_EQ(folderEntries(dir.file("run")), std::vector<std::string>{".keep"});
  EXPECT_EQ(r.last().text().find("player"), std::string::npos) << r.last().text();
}

TEST(PlayerFolder, ThePrivateFolderUnderTheRuntimeOrTempFolder) {
  // XDG_RUNTIME_DIR first when it is usable, then TMPDIR. The folder is
  // looked for while a song plays; a relative VOXTRAM_WAV still names a file
  // of the user's folder, not of the player's.
  struct Case {
    bool runtimeUsable;
    std::string expectedIn, otherIn;
  } cases[] = {{true, "run", "tmp"}, {false, "tmp", "run"}};
  for (const Case& c : cases) {
    ScratchFolder dir;
    const std::string target = writeSongArchive(dir, SongGame::Keen4, chunksWithSong(noteRecords(60, 560)));
    dir.write("tmp/.keep", "");
    if (c.runtimeUsable) dir.write("run/.keep", "");
    std::atomic<bool> done{false};
    std::string seen;
    mode_t seenMode = 0;
    std::thread watcher([&] {
      while (!done && seen.empty()) {
        for (const auto& name : folderEntries(dir.file(c.expectedIn)))
          if (name.rfind("ombrelix-", 0) == 0) {
            struct stat st {};
            if (::stat(dir.file(c.expectedIn + "/" + name).c_str(), &st) == 0) seenMode = st.st_mode & 0777;
            seen = name;
          }
        ::usleep(5000);
      }
    });
    const RunResult r = dir.run({target}, "End\nSpace\nWait 800\nEsc\nEsc\n",
                                {"SDL_AUDIODRIVER=disk", "SDL_DISKAUDIOFILE=" + dir.file("device.raw"),
                                 "XDG_RUNTIME_DIR=" + dir.file("run"), "TMPDIR=" + dir.file("tmp")});
    done = true;
    watcher.join();
    ASSERT_EQ(r.exitStatus, 0) << r.stdErr;
    EXPECT_FALSE(seen.empty()) << c.expectedIn;
    EXPECT_EQ(seenMode, 0700u) << c.expectedIn;
    EXPECT_EQ(folderEntries(dir.file(c.expectedIn)), std::vector<std::string>{".keep"}) << c.expectedIn;
    for (const auto& name : folderEntries(dir.file(c.otherIn))) EXPECT_EQ(name, ".keep") << c.otherIn;
  }
  // VOXTRAM_WAV=OUT.WAV is the user's OUT.WAV.
  ScratchFolder dir;
  dir.write("SOUNDS.CK1", oneSound());
  const RunResult r = dir.run({"SOUNDS.CK1"}, "Space\nEsc\n", {"VOXTRAM_WAV=OUT.WAV"});
  ASSERT_EQ(r.exitStatus, 0) << r.stdErr;
  EXPECT_EQ(dir.read("OUT.WAV").size(), kOneSoundWavBytes);
}

TEST(PlayerFolder, APlayerChangedAfterUnpackingIsNeverRun) {
  // In this process: unpack into a runtime folder of the test's own, change
  // one of the two files there, then play.
  for (const char* name : {"VOXTRAM.EXE", "PLAYSND.BAT"}) {
    ScratchFolder dir;
    std::filesystem::create_directories(dir.file("run"));
    const char* oldRuntime = std::getenv("XDG_RUNTIME_DIR");
    const std::string saved = oldRuntime ? oldRuntime : "";
    ::setenv("XDG_RUNTIME_DIR", dir.file("run").c_str(), 1);
    Console console;
    fed::feed(console, {"x"});
    PlayerFiles files;
    unpackPlayer(console, files);
    if (oldRuntime) ::setenv("XDG_RUNTIME_DIR", saved.c_str(), 1); else ::unsetenv("XDG_RUNTIME_DIR");
    ASSERT_FALSE(files.folder.empty()) << screenRows(console)[0];
    EXPECT_EQ(files.folder.rfind(dir.file("run/ombrelix-"), 0), 0u) << files.folder;
    struct stat st {};
    ASSERT_EQ(::stat(files.folder.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);

    const std::string replaced = files.folder + "/" + name;
    ASSERT_EQ(::unlink(replaced.c_str()), 0);
    const Bytes script = "#!/bin/sh\necho ran > '" + dir.file("RAN") + "'\n";
    std::ofstream(replaced, std::ios::binary) << script;
    ASSERT_EQ(::chmod(replaced.c_str(), 0700), 0);
    const std::string folder = files.folder;
    playSound(console, files, {bytesOf({0x01, 0, 0, 0, 0, 0, 0x28, 0x00}), {}});
    EXPECT_FALSE(dir.exists("RAN")) << name;
    EXPECT_NE(screenRows(console)[0].find("The unpacked player was changed: playing is off."), std::string::npos)
        << name << screenRows(console)[0];
    // Playing is off for the rest of the run, and the folder is gone.
    EXPECT_TRUE(files.folder.empty());
    EXPECT_FALSE(std::filesystem::exists(folder)) << name;
    EXPECT_EQ(static_cast<fed::FedBackend&>(*console.backend).keysLeft(), 0u);
    runExitCleanup();
  }
}

TEST(PlayerFolder, InMemoryBeforeTmpWhenNeitherRuntimeNorTempFolderServes) {
  // No XDG_RUNTIME_DIR, a TMPDIR that is not there: the folder goes into the
  // shared-memory folder where this machine has one the player can run from,
  // else into /tmp; either way it is removed at the end.
  struct statvfs shm {};
  const bool shmUsable = ::statvfs("/dev/shm", &shm) == 0 && !(shm.f_flag & ST_NOEXEC) &&
                         ::access("/dev/shm", W_OK | X_OK) == 0;
  ScratchFolder dir;
  std::map<std::string, std::optional<std::string>> saved;
  for (const char* name : {"XDG_RUNTIME_DIR", "TMPDIR"})
    if (const char* v = std::getenv(name)) saved[name] = v; else saved[name] = std::nullopt;
  ::unsetenv("XDG_RUNTIME_DIR");
  ::setenv("TMPDIR", dir.file("missing").c_str(), 1);
  Console console;
  fed::feed(console, {});
  PlayerFiles files;
  unpackPlayer(console, files);
  for (const auto& [name, value] : saved)
    if (value) ::setenv(name.c_str(), value->c_str(), 1); else ::unsetenv(name.c_str());
  ASSERT_FALSE(files.folder.empty()) << screenRows(console)[0];
  EXPECT_EQ(files.folder.rfind(shmUsable ? "/dev/shm/ombrelix-" : "/tmp/ombrelix-", 0), 0u) << files.folder;
  EXPECT_TRUE(std::filesystem::exists(files.folder + "/VOXTRAM.EXE"));
  const std::string folder = files.folder;
  removePlayerFiles(files);
  EXPECT_FALSE(std::filesystem::exists(folder));
  runExitCleanup();
}

TEST(PlayerFolder, TheInstalledPackageIsFoundWhenTheFolderHasNone) {
  // The program copied out of the build: the package in the share folder of
  // an installation (PREFIX/share/ombrelix beside PREFIX/bin), beside the
  // program (a build tree), or nowhere.
  struct Case {
    const char* packageAt;  // empty: nowhere
    bool plays;
  } cases[] = {{"prefix/share/ombrelix/OMBRELIX.DAT", true}, {"prefix/bin/OMBRELIX.DAT", true}, {"", false}};
  const std::optional<Bytes> package = readFileBytes(std::string(OMBRELIX_BUILD_DIR) + "/OMBRELIX.DAT");
  ASSERT_TRUE(package.has_value());
  for (const Case& c : cases) {
    ScratchFolder dir;
    dir.withPlayerPackage = false;
    dir.binary = copyProgram(dir, "prefix/bin");
    if (*c.packageAt) dir.write(c.packageAt, *package);
    dir.write("game/SOUNDS.CK1", oneSound());
    const RunResult r = dir.run({"game/SOUNDS.CK1"}, c.plays ? "Space\nEsc\n" : "> \nSpace\nEsc\n",
                                {"VOXTRAM_WAV=" + dir.file("OUT.WAV")});
    ASSERT_EQ(r.exitStatus, 0) << c.packageAt << r.stdErr;
    EXPECT_EQ(dir.exists("OUT.WAV"), c.plays) << c.packageAt;
    EXPECT_EQ(r.screens.at(0).row(0) == "OMBRELIX.DAT must be in the sound file folder in order to listen to sounds!",
              !c.plays)
        << c.packageAt;
    EXPECT_FALSE(dir.exists("OMBRELIX.DAT")) << "nothing is copied into the current folder";
  }
}

TEST(PlayerFolder, PackagePlacesInOrder) {
  EXPECT_EQ(playerPackagePlaces("/usr/share/ombrelix", "/opt/om/bin"),
            (std::vector<std::string>{"OMBRELIX.DAT", "/usr/share/ombrelix/OMBRELIX.DAT",
                                      "/opt/om/bin/../share/ombrelix/OMBRELIX.DAT", "/opt/om/bin/OMBRELIX.DAT"}));
  EXPECT_EQ(playerPackagePlaces("", ""), std::vector<std::string>{"OMBRELIX.DAT"});
}

TEST(PlayerFolder, AnEndingSignalStopsTheSongAndRemovesTheFolder) {
  // The run gets SIGTERM while a song of a minute plays on the disk driver.
  ScratchFolder dir;
  const std::string target = writeSongArchive(dir, SongGame::Keen4, chunksWithSong(noteRecords(60, 560)));
  dir.write("run/.keep", "");
  dir.write("stop.sh", "#!/bin/sh\n\"$REAL_OMBRELIX\" \"$@\" &\nchild=$!\nsleep 1\nkill -TERM $child\nwait $child\n");
  ASSERT_EQ(::chmod(dir.file("stop.sh").c_str(), 0755), 0);
  dir.binary = dir.file("stop.sh");
  const RunResult r = dir.run({target}, "End\nSpace\nWait 10000\nEsc\nEsc\n",
                              {"REAL_OMBRELIX=" OMBRELIX_BINARY, "XDG_RUNTIME_DIR=" + dir.file("run"),
                               "SDL_AUDIODRIVER=disk", "SDL_DISKAUDIOFILE=" + dir.file("device.raw")});
  EXPECT_EQ(r.exitStatus, 128 + SIGTERM) << r.stdErr;
  EXPECT_EQ(folderEntries(dir.file("run")), std::vector<std::string>{".keep"});
  // The player went with the editor: once it has let go of the device
  // (a buffer or two), the device takes no more samples.
  ::usleep(200000);
  const size_t after = dir.read("device.raw").size();
  ::usleep(300000);
  EXPECT_EQ(dir.read("device.raw").size(), after);
  EXPECT_LT(after / 2, 2u * 44100u);
}

}  // namespace

namespace {

TEST(PlayerFolder, WhatThePlayerWritesInItsFolderGoesWithIt) {
  // A relative device file is written in the player's own folder, the
  // fallback wave too; neither keeps the folder from going at the end.
  for (const std::string env : {"SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=device.raw", "SDL_AUDIODRIVER=dummy"}) {
    ScratchFolder dir;
    dir.write("SOUNDS.CK1", oneSound());
    dir.write("run/.keep", "");
    std::vector<std::string> vars = {"XDG_RUNTIME_DIR=" + dir.file("run")};
    for (size_t at = 0; at < env.size();) {
      const size_t end = std::min(env.find(' ', at), env.size());
      vars.push_back(env.substr(at, end - at));
      at = end + 1;
    }
    const RunResult r = dir.run({"SOUNDS.CK1"}, "Space\nEsc\n", vars);
    ASSERT_EQ(r.exitStatus, 0) << env << r.stdErr;
    EXPECT_EQ(folderEntries(dir.file("run")), std::vector<std::string>{".keep"}) << env;
    EXPECT_FALSE(dir.exists("device.raw")) << env;
  }
}

}  // namespace

namespace {

// The player folders under a base folder.
std::vector<std::string> playerFoldersIn(const std::string& base) {
  std::vector<std::string> found;
  for (const std::string& name : folderEntries(base))
    if (name.rfind("ombrelix-", 0) == 0) found.push_back(name);
  return found;
}

TEST(PlayerFolder, TheNextStartRemovesTheFoldersOfKilledRunsOnly) {
  // Twenty runs killed outright (SIGKILL, which no handler sees) in the
  // middle of a quicksave, each leaving its player folder; then one run
  // while another lives, beside a folder of another user and one without a
  // lock file. Only the killed runs' folders go.
  if (::geteuid() != 0) GTEST_SKIP() << "a folder of another user needs root (chown)";
  ScratchFolder dir, live;
  for (const ScratchFolder* d : {&dir, &live}) d->write("SOUNDS.CK1", oneSound());
  dir.write("run/.keep", "");
  const std::string run = dir.file("run");
  const std::string runtime = "XDG_RUNTIME_DIR=" + run;
  dir.write("run/ombrelix-Other1/RUN.LOCK", "");
  dir.write("run/ombrelix-Other1/VOXTRAM.EXE", "another user's");
  for (const char* name : {"run/ombrelix-Other1", "run/ombrelix-Other1/RUN.LOCK", "run/ombrelix-Other1/VOXTRAM.EXE"})
    ASSERT_EQ(::chown(dir.file(name).c_str(), 65534, 65534), 0);
  dir.write("run/ombrelix-NoLck1/VOXTRAM.EXE", "of a run that never locked");

  std::set<std::string> killed;
  for (int i = 0; i < 20; ++i) {
    const std::vector<std::string> before = playerFoldersIn(run);
    // A game folder of its own each time, where no killed save waits.
    ScratchFolder game;
    game.write("SOUNDS.CK1", oneSound());
    const RunResult r = game.run({"SOUNDS.CK1"}, "Q\nEsc\n", {runtime, "OMBRELIX_KILL_AT_RENAME=1"});
    ASSERT_EQ(r.exitStatus, 128 + SIGKILL) << i << r.stdErr;
    for (const std::string& name : playerFoldersIn(run))
      if (std::find(before.begin(), before.end(), name) == before.end()) killed.insert(name);
  }
  ASSERT_EQ(killed.size(), 20u);  // each run left one of its own

  // A run that lives meanwhile: its folder stays.
  std::thread living([&] { live.run({"SOUNDS.CK1"}, "Wait 3000\nEsc\n", {runtime}); });
  std::string liveFolder;
  for (int tries = 0; tries < 500 && liveFolder.empty(); ++tries) {
    for (const std::string& name : playerFoldersIn(run))
      if (!killed.count(name) && name != "ombrelix-Other1" && name != "ombrelix-NoLck1" &&
          std::filesystem::exists(run + "/" + name + "/RUN.LOCK"))
        liveFolder = name;
    ::usleep(10000);
  }
  const RunResult normal = dir.run({"SOUNDS.CK1"}, "Esc\n", {runtime});
  const std::vector<std::string> after = playerFoldersIn(run);
  living.join();
  ASSERT_EQ(normal.exitStatus, 0) << normal.stdErr;
  ASSERT_FALSE(liveFolder.empty());
  std::vector<std::string> want = {"ombrelix-NoLck1", "ombrelix-Other1", liveFolder};
  std::sort(want.begin(), want.end());
  EXPECT_EQ(after, want);
  EXPECT_EQ(dir.read("run/ombrelix-Other1/VOXTRAM.EXE"), "another user's");
  // And the live run removed its own at its end.
  EXPECT_EQ(playerFoldersIn(run), (std::vector<std::string>{"ombrelix-NoLck1", "ombrelix-Other1"}));
}

}  // namespace
