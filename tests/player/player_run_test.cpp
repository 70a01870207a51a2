#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cmath>
#include <cstdlib>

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
  const RunResult r = dir.run({"SOUNDS.CK1"}, "Space\nEsc\n", {"VOXTRAM_WAV=" + dir.file("OUT.WAV")});
  ASSERT_EQ(r.exitStatus, 0) << r.stdErr;
  EXPECT_FALSE(anyScreenHas(r, "OMBRELIX.DAT")) << r.screens.at(0).text();
  // Three tones at 140 a second.
  const Bytes wave = dir.read("OUT.WAV");
  EXPECT_EQ(wave.size(), 44u + 2u * 3u * 315u) << r.stdErr;
  for (const char* name : {"PLAYSOUND.DAT", "PLAYSND.BAT", "VOXTRAM.EXE", "SDL.DLL"})
    EXPECT_FALSE(dir.exists(name)) << name;
}

TEST(PlayerRun, NothingWrittenForAnEmptyEntry) {
  // The first write of the run fails, so a written PLAYSOUND.DAT would show
  // its message.
  struct Case {
    const char* keys;
    bool writes;
  } cases[] = {{"Space\nx\nEsc\n", true}, {"Down\nSpace\nEsc\n", false}};
  for (const Case& c : cases) {
    ScratchFolder dir;
    dir.write("SOUNDS.CK1", twoSounds());
    const RunResult r =
        dir.run({"SOUNDS.CK1"}, c.keys, {"VOXTRAM_WAV=" + dir.file("OUT.WAV"), "OMBRELIX_FAIL_WRITE=1"});
    ASSERT_EQ(r.exitStatus, 0) << r.stdErr;
    EXPECT_EQ(anyScreenHas(r, "Could not write PLAYSOUND.DAT"), c.writes) << c.keys;
    EXPECT_FALSE(dir.exists("OUT.WAV")) << c.keys;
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

TEST(PlayerRun, AFileThatWasThereIsLeftAlone) {
  ScratchFolder dir;
  const Bytes own = "echo ran > RAN\n";
  dir.write("PLAYSND.BAT", own);
  dir.write("SOUNDS.CK1", twoSounds());
  const RunResult r = dir.run({"SOUNDS.CK1"}, "> \nSpace\nEsc\n", {"VOXTRAM_WAV=" + dir.file("OUT.WAV")});
  ASSERT_EQ(r.exitStatus, 0) << r.stdErr;
  EXPECT_EQ(r.screens.at(0).row(0), "PLAYSND.BAT was already in this folder and left alone: playing is off.");
  EXPECT_EQ(dir.read("PLAYSND.BAT"), own);
  EXPECT_FALSE(dir.exists("RAN"));
  EXPECT_FALSE(dir.exists("VOXTRAM.EXE"));
  EXPECT_FALSE(dir.exists("PLAYSOUND.DAT"));
}

TEST(PlayerRun, LeftoversOfAnEarlierRunAreUsedAndKept) {
  // A run that was killed leaves the unpacked player behind, exactly as the
  // package holds it: the next run plays with it and leaves it there.
  ScratchFolder dir;
  const std::optional<Bytes> built = readFileBytes(std::string(OMBRELIX_BUILD_DIR) + "/OMBRELIX.DAT");
  ASSERT_TRUE(built.has_value());
  for (const PackedFile& f : packedFiles(*built)) dir.write(f.name, f.data);
  ASSERT_EQ(::chmod(dir.file("VOXTRAM.EXE").c_str(), 0755), 0);
  dir.write("SOUNDS.CK1", twoSounds());
  const RunResult r = dir.run({"SOUNDS.CK1"}, "Space\nEsc\n", {"VOXTRAM_WAV=" + dir.file("OUT.WAV")});
  ASSERT_EQ(r.exitStatus, 0) << r.stdErr;
  EXPECT_FALSE(anyScreenHas(r, "left alone")) << r.screens.at(0).text();
  EXPECT_TRUE(dir.exists("OUT.WAV"));
  EXPECT_TRUE(dir.exists("PLAYSND.BAT"));
  EXPECT_TRUE(dir.exists("VOXTRAM.EXE"));
  EXPECT_FALSE(dir.exists("PLAYSOUND.DAT"));
}

TEST(PlayerRun, AnErrorRemovesThePlayerFiles) {
  ScratchFolder dir;
  dir.write("NOSOUND.EXE", "MZ no sounds in here");
  const RunResult r = dir.run({"NOSOUND.EXE"}, "x\n");
  ASSERT_EQ(r.exitStatus, 0) << r.stdErr;
  EXPECT_EQ(r.last().row(4), "No sound data in file!");
  for (const char* name : {"PLAYSND.BAT", "VOXTRAM.EXE"}) EXPECT_FALSE(dir.exists(name)) << name;
}

TEST(PlayerRun, AKeyScriptThatRunsOutStillRemovesThePlayerFilesOnce) {
  ScratchFolder dir;
  dir.write("SOUNDS.CK1", twoSounds());
  const RunResult r = dir.run({"SOUNDS.CK1"}, "Space\n", {"VOXTRAM_WAV=" + dir.file("OUT.WAV")});
  EXPECT_EQ(r.exitStatus, 3) << r.stdErr;
  EXPECT_TRUE(dir.exists("OUT.WAV")) << "the sound was played before the script ran out";
  for (const char* name : {"PLAYSOUND.DAT", "PLAYSND.BAT", "VOXTRAM.EXE", "SDL.DLL"})
    EXPECT_FALSE(dir.exists(name)) << name;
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

// Runs voxtram in the folder on SOUND.DAT; `env` goes before the command.
Rendered runVoxtram(const ScratchFolder& dir, const Bytes& sound, const std::string& env, const std::string& wave) {
  dir.write("SOUND.DAT", sound);
  const std::string cmd = "cd '" + dir.path() + "' && ASAN_OPTIONS=detect_leaks=0 " + env + " '" + kVoxtram +
                          "' SOUND.DAT 2>voxtram.err";
  Rendered r;
  const int status = std::system(cmd.c_str());
  r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  r.stdErr = dir.read("voxtram.err");
  r.wave = dir.read(wave);
  return r;
}

// The frequency of samples [from, to) from the sign changes of the wave.
double crossingFrequency(const std::vector<int16_t>& s, size_t from, size_t to) {
  int changes = 0, sign = 0;
  for (size_t i = from; i < to && i < s.size(); ++i) {
    const int now = s[i] > 0 ? 1 : s[i] < 0 ? -1 : 0;
    if (now != 0 && sign != 0 && now != sign) ++changes;
    if (now != 0) sign = now;
  }
  return changes / 2.0 / (static_cast<double>(to - from) / 44100.0);
}

double rms(const std::vector<int16_t>& s, size_t from, size_t to) {
  double sum = 0;
  for (size_t i = from; i < to; ++i) sum += static_cast<double>(s[i]) * s[i];
  return std::sqrt(sum / static_cast<double>(to - from));
}

TEST(Voxtram, PcSpeakerTonesAtTheirPitchAndLength) {
  // 70 tones of 40 (497 Hz), 14 silent ones, 70 tones of 20 (994 Hz).
  Bytes tones = Bytes(70, '\x28') + Bytes(14, '\0') + Bytes(70, '\x14');
  Bytes sound;
  appendU32(sound, static_cast<uint32_t>(tones.size()));
  appendU16(sound, 9);
  sound += tones + Bytes(1, '\0');
  ScratchFolder dir;
  const Rendered r = runVoxtram(dir, sound, "VOXTRAM_WAV=pc.wav", "pc.wav");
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
  EXPECT_EQ(rms(s, 70 * 315, 84 * 315), 0.0);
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
  EXPECT_GT(rms(s, 0, keyOff), 1000.0);
  EXPECT_NEAR(crossingFrequency(s, 2000, keyOff), 200.0 * 49716 / 32768, 6.0);
  // The fast release has died away well before the end.
  EXPECT_LT(rms(s, keyOff + 2205, s.size()), 50.0);
}

TEST(Voxtram, WithoutAudioDeviceItWritesTheWave) {
  ScratchFolder dir;
  const Rendered r = runVoxtram(dir, adLibSound(Bytes(28, '\x80')), "SDL_AUDIODRIVER=dummy", "PLAYSOUND.WAV");
  ASSERT_EQ(r.status, 0) << r.stdErr;
  EXPECT_NE(r.stdErr.find("no audio device"), std::string::npos) << r.stdErr;
  EXPECT_EQ(r.wave.size(), 44u + 2u * (28u * 44100u / 280u));
}

TEST(Voxtram, RefusesOtherFiles) {
  // Sizes that fit neither layout: a length field too large, a stray byte.
  for (const Bytes& file : {bytesOf({0x10, 0, 0, 0, 1, 0, 5, 0}), bytesOf({0x01, 0, 0, 0, 1, 0, 5, 0, 0, 9})}) {
    ScratchFolder dir;
    const Rendered r = runVoxtram(dir, file, "VOXTRAM_WAV=x.wav", "x.wav");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.stdErr.find("holds no PC speaker or AdLib sound"), std::string::npos) << r.stdErr;
    EXPECT_TRUE(r.wave.empty());
  }
}

}  // namespace
