#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <thread>

#include "audio/signal_measures.h"
#include "fixtures.h"
#include "platform/files.h"
#include "player/player.h"
#include "support/program_run.h"

namespace {

const std::string kVoxtram = std::string(OMBRELIX_BUILD_DIR) + "/voxtram";

// Sound 0 has three tones, sound 1 no data.
Bytes twoSounds() {
  SndSound tones{bytesOf({0x10, 0x27, 0x20, 0x4E, 0x00, 0x00, 0xFF, 0xFF}), 5, "TONES"};
  SndSound empty{{}, 1, "EMPTY"};
  return buildSndFile({tones, empty});
}

bool anyScreenHas(const RunResult& r, const std::string& text) {
  for (const auto& s : r.screens)
    if (s.text().find(text) != std::string::npos) return true;
  return false;
}

std::vector<int16_t> waveSamples(const Bytes& wave) {
  std::vector<int16_t> s;
  for (size_t off = 44; off + 1 < wave.size(); off += 2) s.push_back(readS16(wave, static_cast<int64_t>(off)));
  return s;
}

TEST(PlayerRun, SpacePlaysAndEscRemovesThePlayerFiles) {
  ScratchFolder dir;
  dir.write("SOUNDS.CK1", twoSounds());
  dir.write("run/.keep", "");
  const RunResult r = dir.run({"SOUNDS.CK1"}, "Space\nEsc\n",
                              {"VOXTRAM_WAV=" + dir.file("OUT.WAV"), "XDG_RUNTIME_DIR=" + dir.file("run")});
  ASSERT_EQ(r.exitStatus, 0) << r.stdErr;
  EXPECT_FALSE(anyScreenHas(r, "OMBRELIX.DAT")) << r.screens.at(0).text();
  // Three tone words, stepped at 1193182 / 8192 a second.
  const Bytes wave = dir.read("OUT.WAV");
  EXPECT_EQ(wave.size(), 44u + 2u * 908u) << r.stdErr;
  for (const char* name : {"PLAYSOUND.DAT", "PLAYWORDS.DAT", "PLAYSND.BAT", "VOXTRAM.EXE", "SDL.DLL"})
    EXPECT_FALSE(dir.exists(name)) << name;
  // The private folder was made in the runtime folder and is gone again.
  EXPECT_EQ(folderEntries(dir.file("run")), std::vector<std::string>{".keep"});
}

TEST(PlayerRun, NothingPlayedForAnEmptyEntry) {
  struct Case {
    const char* keys;
    bool plays;
  } cases[] = {{"Space\nEsc\n", true}, {"Down\nSpace\nEsc\n", false}};
  for (const Case& c : cases) {
    ScratchFolder dir;
    dir.write("SOUNDS.CK1", twoSounds());
    const RunResult r = dir.run({"SOUNDS.CK1"}, c.keys, {"VOXTRAM_WAV=" + dir.file("OUT.WAV")});
    ASSERT_EQ(r.exitStatus, 0) << r.stdErr;
    EXPECT_EQ(dir.exists("OUT.WAV"), c.plays) << c.keys;
    EXPECT_FALSE(anyScreenHas(r, "player")) << c.keys << r.last().text();
  }
}

Bytes foreignPackage() {
  const Bytes script = "echo ran > RAN\n";
  Bytes p = "PLAYSND.BAT";
  p.resize(12, '\0');
  appendU32(p, 60);
  appendU32(p, static_cast<uint32_t>(script.size()));
  p.resize(60, '\0');
  return p + script;
}

TEST(PlayerRun, WithoutOurPackagePlayingIsOff) {
  struct Case {
    const char* what;
    Bytes package;  // empty: none in the folder
    std::vector<std::string> rows;
  } cases[] = {
      {"absent", {}, {"OMBRELIX.DAT must be in the sound file folder in order to listen to sounds!"}},
      {"foreign", foreignPackage(),
       {"This OMBRELIX.DAT is not the player package of this Ombrelix: playing is off.",
        "OMBRELIX.DAT must be in the sound file folder in order to listen to sounds!"}},
  };
  for (const Case& c : cases) {
    ScratchFolder dir;
    dir.withPlayerPackage = false;
    // A copy of the program, with no package beside it.
    dir.binary = copyProgram(dir, "bin");
    if (!c.package.empty()) dir.write("OMBRELIX.DAT", c.package);
    dir.write("SOUNDS.CK1", twoSounds());
    const RunResult r = dir.run({"SOUNDS.CK1"}, "> \nSpace\nEsc\n", {"VOXTRAM_WAV=" + dir.file("OUT.WAV")});
    ASSERT_EQ(r.exitStatus, 0) << r.stdErr;
    ASSERT_GE(r.screens.size(), 2u) << c.what;
    const ScreenDump& first = r.screens[0];
    EXPECT_EQ(first.waitFor, "line 1") << c.what;
    for (size_t i = 0; i < c.rows.size(); ++i) EXPECT_EQ(first.row(i), c.rows[i]) << c.what;
    EXPECT_EQ(first.row(c.rows.size()), "If it is absent you may edit and export sounds, just not listen to them.")
        << c.what;
    EXPECT_FALSE(dir.exists("RAN")) << c.what;
    EXPECT_FALSE(dir.exists("OUT.WAV")) << c.what;
    EXPECT_FALSE(dir.exists("PLAYSND.BAT")) << c.what;
    EXPECT_FALSE(dir.exists("PLAYSOUND.DAT")) << c.what;
  }
}

TEST(PlayerRun, APlayerThatCannotBeWrittenSaysWhy) {
  // Under a file size limit (ulimit -f 4) the player's 4 KB or more do not fit.
  ScratchFolder dir;
  dir.write("SOUNDS.CK1", twoSounds());
  dir.fileSizeLimit = 4096;
  const RunResult r = dir.run({"SOUNDS.CK1"}, "x\nEsc\n");
  ASSERT_EQ(r.exitStatus, 0) << r.stdErr;
  ASSERT_GE(r.screens.size(), 2u);
  EXPECT_NE(r.screens[0].flowing().find("Could not write VOXTRAM.EXE: File too large; playing is off."),
            std::string::npos)
      << r.screens[0].text();
}

TEST(PlayerRun, PlayerFilesInTheUsersFolderAreKeptAndNotUsed) {
  // The files an older version unpacked beside the sound file, exactly as
  // the package holds them: this run plays with its own copy and leaves
  // them as they are.
  ScratchFolder dir;
  const std::optional<Bytes> built = readFileBytes(std::string(OMBRELIX_BUILD_DIR) + "/OMBRELIX.DAT");
  ASSERT_TRUE(built.has_value());
  for (const PackedFile& f : packedFiles(*built)) dir.write(f.name, f.data);
  ASSERT_EQ(::chmod(dir.file("VOXTRAM.EXE").c_str(), 0755), 0);
  dir.write("SOUNDS.CK1", twoSounds());
  const RunResult r = dir.run({"SOUNDS.CK1"}, "Space\nEsc\n", {"VOXTRAM_WAV=" + dir.file("OUT.WAV")});
  ASSERT_EQ(r.exitStatus, 0) << r.stdErr;
  EXPECT_FALSE(anyScreenHas(r, "playing is off")) << r.screens.at(0).text();
  EXPECT_TRUE(dir.exists("OUT.WAV"));
  EXPECT_TRUE(dir.exists("PLAYSND.BAT"));
  EXPECT_TRUE(dir.exists("VOXTRAM.EXE"));
  EXPECT_FALSE(dir.exists("PLAYSOUND.DAT"));
}

TEST(PlayerRun, AnErrorRemovesThePlayerFiles) {
  ScratchFolder dir;
  dir.write("NOSOUND.EXE", "MZ no sounds in here");
  dir.write("run/.keep", "");
  const RunResult r = dir.run({"NOSOUND.EXE"}, "x\n", {"XDG_RUNTIME_DIR=" + dir.file("run")});
  ASSERT_EQ(r.exitStatus, 1) << r.stdErr;
  EXPECT_EQ(r.last().row(4), "No sound data in file!");
  for (const char* name : {"PLAYSND.BAT", "VOXTRAM.EXE"}) EXPECT_FALSE(dir.exists(name)) << name;
  EXPECT_EQ(folderEntries(dir.file("run")), std::vector<std::string>{".keep"});
}

TEST(PlayerRun, AKeyScriptThatRunsOutStillRemovesThePlayerFilesOnce) {
  ScratchFolder dir;
  dir.write("SOUNDS.CK1", twoSounds());
  dir.write("run/.keep", "");
  const RunResult r = dir.run({"SOUNDS.CK1"}, "Space\n",
                              {"VOXTRAM_WAV=" + dir.file("OUT.WAV"), "XDG_RUNTIME_DIR=" + dir.file("run")});
  EXPECT_EQ(r.exitStatus, 3) << r.stdErr;
  EXPECT_TRUE(dir.exists("OUT.WAV")) << "the sound was played before the script ran out";
  EXPECT_EQ(folderEntries(dir.file("run")), std::vector<std::string>{".keep"});
  // The clean-up closes the console once: one final screen.
  const std::string dumps = dir.read(".screens");
  size_t finals = 0;
  for (size_t at = dumps.find("--- exit\n"); at != std::string::npos; at = dumps.find("--- exit\n", at + 1)) ++finals;
  EXPECT_EQ(finals, 1u);
}

// ---- the player itself ----

struct Rendered {
  int status = -1;
  std::string stdErr;
  Bytes wave;
};

// Runs voxtram in the folder with `args`; `env` goes before the command.
Rendered runVoxtramWith(const ScratchFolder& dir, const std::string& env, const std::string& wave,
                        const std::string& args) {
  const std::string cmd = "cd '" + dir.path() + "' && ASAN_OPTIONS=detect_leaks=0 " + env + " '" + kVoxtram + "' " +
                          args + " 2>voxtram.err";
  Rendered r;
  const int status = std::system(cmd.c_str());
  r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  r.stdErr = dir.read("voxtram.err");
  r.wave = dir.read(wave);
  return r;
}

Rendered runVoxtram(const ScratchFolder& dir, const Bytes& sound, const std::string& env, const std::string& wave) {
  dir.write("SOUND.DAT", sound);
  return runVoxtramWith(dir, env, wave, "SOUND.DAT");
}

Bytes pcSound(const Bytes& tones) {
  Bytes sound;
  appendU32(sound, static_cast<uint32_t>(tones.size()));
  appendU16(sound, 9);
  return sound + tones + Bytes(1, '\0');
}

TEST(Voxtram, PcSpeakerTonesAtTheirPitchAndLength) {
  // 70 tones of 40 (497 Hz), 14 silent ones, 70 tones of 20 (994 Hz).
  const Bytes sound = pcSound(Bytes(70, '\x28') + Bytes(14, '\0') + Bytes(70, '\x14'));
  ScratchFolder dir;
  const Rendered r = runVoxtram(dir, sound, "VOXTRAM_VERBOSE=1 VOXTRAM_WAV=pc.wav", "pc.wav");
  ASSERT_EQ(r.status, 0) << r.stdErr;
  EXPECT_NE(r.stdErr.find("pc.wav"), std::string::npos) << r.stdErr;
  ASSERT_GE(r.wave.size(), 44u);
  EXPECT_EQ(r.wave.substr(0, 4), "RIFF");
  EXPECT_EQ(readU16(r.wave, 22), 1);      // mono
  EXPECT_EQ(readU32(r.wave, 24), 44100u);
  EXPECT_EQ(readU16(r.wave, 34), 16);     // bits
  const std::vector<int16_t> s = waveSamples(r.wave);
  ASSERT_EQ(s.size(), 154u * 315u);  // 1.1 s
  EXPECT_NEAR(crossingFrequency(s, 0, 70 * 315), 1193182.0 / 2400, 4.0);
  EXPECT_EQ(rmsLevel(s, 70 * 315, 84 * 315), 0.0);
  EXPECT_NEAR(crossingFrequency(s, 84 * 315, 154 * 315), 1193182.0 / 1200, 4.0);
}

// 16 instrument bytes in the order modulator/carrier characteristic,
// scale/level, attack/decay, sustain/release, waveform, then connection and
// the unused bytes; octave 5.
Bytes adLibSound(const Bytes& notes) {
  const Bytes instrument = bytesOf({0x21, 0x21, 0x3F, 0x00, 0xF0, 0xF0, 0x0F, 0x0F, 0, 0, 0, 0, 0, 0, 0, 0});
  Bytes sound;
  appendU32(sound, static_cast<uint32_t>(notes.size()));
  appendU16(sound, 300);
  return sound + instrument + bytesOf({5}) + notes + Bytes(1, '\0');
}

TEST(Voxtram, AdLibNotesSoundForTheirTime) {
  // 120 note bytes of F-number 200 (as PLAYSOUND.DAT doubles them), then 60
  // key-off bytes: 0.64 s in all. The modulator is muted (level 0x3F), so the
  // carrier's sine gives the pitch 200 * 49716 / 2^15 Hz at block 5.
  const Bytes notes = Bytes(120, '\xC8') + Bytes(60, '\0');
  ScratchFolder dir;
  const Rendered r = runVoxtram(dir, adLibSound(notes), "VOXTRAM_WAV=ad.wav", "ad.wav");
  ASSERT_EQ(r.status, 0) << r.stdErr;
  const std::vector<int16_t> s = waveSamples(r.wave);
  ASSERT_EQ(s.size(), 180u * 44100u / 280u);
  const size_t keyOff = 120 * 44100 / 280;
  EXPECT_GT(rmsLevel(s, 0, keyOff), 1000.0);
  EXPECT_NEAR(crossingFrequency(s, 2000, keyOff), 200.0 * 49716 / 32768, 6.0);
  // The fast release has died away well before the end.
  EXPECT_LT(rmsLevel(s, keyOff + 2205, s.size()), 50.0);
}

TEST(Voxtram, WithoutAudioDeviceItWritesTheWave) {
  ScratchFolder dir;
  const Rendered r =
      runVoxtram(dir, adLibSound(Bytes(28, '\x80')), "VOXTRAM_VERBOSE=1 SDL_AUDIODRIVER=dummy", "PLAYSOUND.WAV");
  ASSERT_EQ(r.status, 0) << r.stdErr;
  EXPECT_NE(r.stdErr.find("no audio device"), std::string::npos) << r.stdErr;
  EXPECT_EQ(r.wave.size(), 44u + 2u * (28u * 44100u / 280u));
}

TEST(Voxtram, RefusesOtherFiles) {
  // Sizes that fit neither layout: a length field too large, a stray byte.
  for (const Bytes& file : {bytesOf({0x10, 0, 0, 0, 1, 0, 5, 0}), bytesOf({0x01, 0, 0, 0, 1, 0, 5, 0, 0, 9})}) {
    ScratchFolder dir;
    const Rendered r = runVoxtram(dir, file, "VOXTRAM_VERBOSE=1 VOXTRAM_WAV=x.wav", "x.wav");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.stdErr.find("holds no PC speaker or AdLib sound"), std::string::npos) << r.stdErr;
    EXPECT_TRUE(r.wave.empty());
  }
}

TEST(Voxtram, SaysNothingUnlessAsked) {
  // ALSA with a device that does not exist prints its own error lines; they
  // must not reach the editor's screen any more than voxtram's reports.
  const std::string noDevice = "SDL_AUDIODRIVER=alsa AUDIODEV=ombrelix_no_such_device";
  const Bytes sound = pcSound(Bytes(14, '\x28'));
  {
    ScratchFolder dir;
    const Rendered r = runVoxtram(dir, sound, noDevice, "PLAYSOUND.WAV");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.stdErr, "");
    EXPECT_EQ(r.wave.size(), 44u + 2u * 14u * 315u);
  }
  {
    ScratchFolder dir;
    const Rendered r = runVoxtram(dir, sound, "VOXTRAM_VERBOSE=1 " + noDevice, "PLAYSOUND.WAV");
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.stdErr.find("voxtram: no audio device"), std::string::npos) << r.stdErr;
    EXPECT_NE(r.stdErr.find("voxtram: sound written to PLAYSOUND.WAV"), std::string::npos) << r.stdErr;
  }
  {
    ScratchFolder dir;
    const Rendered r = runVoxtramWith(dir, "VOXTRAM_WAV=x.wav", "x.wav", "MISSING.DAT");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.stdErr, "");
  }
}

TEST(Voxtram, WordFormSoundsAtTheKeenEnginesPitchAndRate) {
  // 73 words of 2000, the end word and a word after it: 1193182 / 2000 Hz
  // for 73 steps of 8192 / 1193182 s.
  Bytes words;
  for (int i = 0; i < 73; ++i) appendU16(words, 2000);
  appendU16(words, 0xFFFF);
  appendU16(words, 1000);
  ScratchFolder dir;
  dir.write("TONES.BIN", words);
  const Rendered r = runVoxtramWith(dir, "VOXTRAM_WAV=w.wav", "w.wav", "--words tones.bin");
  ASSERT_EQ(r.status, 0) << r.stdErr;
  const std::vector<int16_t> s = waveSamples(r.wave);
  ASSERT_EQ(s.size(), 22102u);
  EXPECT_NEAR(crossingFrequency(s, 0, s.size() - 200), 596.591, 1.0);
}

TEST(Voxtram, SongsAtTheirTempo) {
  // 616 ticks: one sustained note on channel 0 for the whole song.
  Bytes records = bytesOf({0x20, 0x21, 0, 0, 0x23, 0x21, 0, 0, 0x40, 0x3F, 0, 0, 0x43, 0, 0, 0, 0x60, 0xF0, 0, 0,
                           0x63, 0xF0, 0, 0, 0x80, 0x0F, 0, 0, 0x83, 0x0F, 0, 0, 0xA0, 200, 0, 0, 0xB0, 0x34, 0x68, 0x02});
  Bytes song;
  appendU16(song, static_cast<uint32_t>(records.size()));
  song += records;
  const struct {
    const char* rate;
    size_t samples;
  } cases[] = {{"", 48510}, {"--rate 560", 48510}, {"--rate 700", 38808}, {"--rate 280", 97020}};
  for (const auto& c : cases) {
    ScratchFolder dir;
    dir.write("SONG.IMF", song);
    const Rendered r = runVoxtramWith(dir, "VOXTRAM_WAV=s.wav", "s.wav", std::string("--song SONG.IMF ") + c.rate);
    ASSERT_EQ(r.status, 0) << c.rate << r.stdErr;
    const std::vector<int16_t> s = waveSamples(r.wave);
    EXPECT_EQ(s.size(), c.samples) << c.rate;
    EXPECT_NEAR(crossingFrequency(s, 1000, s.size()), 200.0 * 49716 / 32768, 1.0) << c.rate;
  }
}

TEST(Voxtram, BadCommandLinesShowTheUsage) {
  const char* const cases[] = {"--song",         "--words",          "--rate 700",   "--song S.IMF --rate 0",
                               "--song S.IMF --rate x", "--song S.IMF --rate", "A.DAT B.DAT", "--song A --words B",
                               "--loud"};
  for (const char* args : cases) {
    ScratchFolder dir;
    const Rendered r = runVoxtramWith(dir, "VOXTRAM_WAV=x.wav", "x.wav", args);
    EXPECT_EQ(r.status, 2) << args;
    EXPECT_NE(r.stdErr.find("Usage: voxtram"), std::string::npos) << args;
    EXPECT_NE(r.stdErr.find("--song FILE [--rate N]"), std::string::npos) << args;
    EXPECT_TRUE(r.wave.empty()) << args;
  }
  // Asked for, the usage goes to standard output.
  ScratchFolder dir;
  const Rendered help = runVoxtramWith(dir, "", "usage.txt", "--help >usage.txt");
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.stdErr, "");
  EXPECT_NE(help.wave.find("--words FILE"), std::string::npos) << help.wave;
}

// ---- on a device: SDL's disk driver plays at the device's pace into a file ----

struct DeviceRun {
  int status = -1;
  double seconds = 0;       // from the start to the end of voxtram
  double afterSignal = 0;   // from the signal to the end, when one was sent
  size_t deviceSamples = 0; // what the device took
};

DeviceRun playOnDiskDevice(const ScratchFolder& dir, const std::string& args, int signal, int signalAfterMs) {
  const std::string cmd = "cd '" + dir.path() + "' && exec env ASAN_OPTIONS=detect_leaks=0 SDL_AUDIODRIVER=disk " +
                          "SDL_DISKAUDIOFILE=device.raw '" + kVoxtram + "' " + args + " 2>voxtram.err";
  const auto start = std::chrono::steady_clock::now();
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::execl("/bin/sh", "sh", "-c", cmd.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  DeviceRun run;
  if (pid < 0) return run;
  std::chrono::steady_clock::time_point signalled;
  if (signal != 0) {
    std::this_thread::sleep_for(std::chrono::milliseconds(signalAfterMs));
    signalled = std::chrono::steady_clock::now();
    ::kill(pid, signal);
  }
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  const auto end = std::chrono::steady_clock::now();
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  run.seconds = std::chrono::duration<double>(end - start).count();
  if (signal != 0) run.afterSignal = std::chrono::duration<double>(end - signalled).count();
  run.deviceSamples = dir.read("device.raw").size() / 2;
  return run;
}

TEST(Voxtram, AStopSignalEndsASongAtOnce) {
  // A song of about a minute, stopped after half a second.
  Bytes records = bytesOf({0x20, 0x21, 0, 0, 0x23, 0x21, 0, 0, 0x43, 0, 0, 0, 0x60, 0xF0, 0, 0, 0x63, 0xF0, 0, 0,
                           0x80, 0x0F, 0, 0, 0x83, 0x0F, 0, 0, 0xA0, 200, 0, 0, 0xB0, 0x34, 0xFF, 0x82});
  Bytes song;
  appendU16(song, static_cast<uint32_t>(records.size()));
  song += records;
  for (int signal : {SIGTERM, SIGINT}) {
    ScratchFolder dir;
    dir.write("SONG.IMF", song);
    const DeviceRun run = playOnDiskDevice(dir, "--song SONG.IMF", signal, 500);
    EXPECT_EQ(run.status, 0) << signal << dir.read("voxtram.err");
    // 50 ms of device time, with room for a loaded machine; the song itself
    // would go on for a minute.
    EXPECT_LT(run.afterSignal, 0.5) << signal;
    EXPECT_GT(run.deviceSamples, 44100u / 10) << signal;
    EXPECT_LT(run.deviceSamples, static_cast<size_t>(run.seconds * 44100) + 2 * 512) << signal;
  }
}

TEST(Voxtram, ASoundEffectEndsWithinABufferOfItsEnd) {
  // Half a second of tones: the device gets all of it and at most about one
  // more buffer of 512 samples (two when a buffer boundary falls just so). A
  // busy machine can hold voxtram up for a buffer or two, so the best of three
  // runs counts.
  ScratchFolder dir;
  dir.write("SOUND.DAT", pcSound(Bytes(70, '\x28')));
  constexpr size_t kMost = 22050 + 3 * 512;
  DeviceRun best;
  best.deviceSamples = SIZE_MAX;
  for (int attempt = 0; attempt < 3 && best.deviceSamples > kMost; ++attempt) {
    const DeviceRun run = playOnDiskDevice(dir, "SOUND.DAT", 0, 0);
    ASSERT_EQ(run.status, 0) << dir.read("voxtram.err");
    ASSERT_GE(run.deviceSamples, 22050u);
    if (run.deviceSamples < best.deviceSamples) best = run;
  }
  EXPECT_LE(best.deviceSamples, kMost);
  EXPECT_LT(best.seconds, 0.5 + 0.3);
}

}  // namespace

namespace {

TEST(PlayerRun, APlayerFailureIsOneLineOfTheEditor) {
  // The player cannot write the WAV it was asked for: it ends with status 1,
  // says nothing on the terminal, and the editor shows one line and waits.
  ScratchFolder dir;
  dir.write("SOUNDS.CK1", twoSounds());
  const RunResult r = dir.run({"SOUNDS.CK1"}, "Space\nx\nEsc\n", {"VOXTRAM_WAV=" + dir.file("missing/OUT.WAV")});
  ASSERT_EQ(r.exitStatus, 0) << r.stdErr;
  ASSERT_GE(r.screens.size(), 2u);
  const ScreenDump& notice = r.screens[1];
  EXPECT_EQ(notice.waitFor, "key 2");
  bool shown = false;
  for (size_t i = 0; i + 1 < notice.rows.size(); ++i)
    if (notice.rows[i] == "The player could not play this sound (exit status 1)." &&
        notice.rows[i + 1] == "Press any key to continue.")
      shown = true;
  EXPECT_TRUE(shown) << notice.text();
  EXPECT_EQ(r.stdErr.find("voxtram"), std::string::npos) << r.stdErr;
  EXPECT_EQ(notice.text().find("voxtram"), std::string::npos);
}

}  // namespace
