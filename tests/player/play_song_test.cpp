#include <gtest/gtest.h>

#include <chrono>

#include "audio/signal_measures.h"
#include "audio/song_render.h"
#include "audio/sound_render.h"
#include "fixtures.h"
#include "support/program_run.h"
#include "support/song_archives.h"

namespace {

// 100 notes of 28 ticks: 2800 ticks, 5 s at 560 ticks a second.
const Bytes kSongRecords = noteRecords(100, 28);
constexpr uint64_t kSongTicks = 2800;

std::string framed(const std::string& text) { return "│" + text + std::string(78 - text.size(), ' ') + "│"; }

std::string durationRow(long long seconds, int tempo) {
  return framed(" Duration:         " + std::to_string(seconds) + " seconds at " + std::to_string(tempo) +
                " ticks\\second");
}

const ScreenDump* screenWith(const RunResult& r, const std::string& text) {
  for (const auto& s : r.screens)
    if (s.text().find(text) != std::string::npos) return &s;
  return nullptr;
}

TEST(PlaySong, AtTheGamesTempoWithTheDurationTheEditorShows) {
  struct Case {
    const char* what;
    int tempo;
  };
  const Case cases[] = {
      {"Keen 4 style archive", 560},
      {"Wolfenstein 3-D style archive", 700},
      {"lone IMF beside NUKEM2.CMP", 280},
      {"lone IMF beside NUKEM2.EXE", 280},
      {"lone IMF beside AUDIOHED.MNI", 280},
      {"lone IMF beside AUDIOT.MNI", 280},
      {"lone WLF", 700},
      {"lone IMF", 560},
  };
  for (const Case& c : cases) {
    ScratchFolder dir;
    const std::string what = c.what;
    std::string target, keys;
    if (what.find("archive") != std::string::npos) {
      target = writeSongArchive(dir, what.find("Keen") != std::string::npos ? SongGame::Keen4 : SongGame::Wolfenstein,
                                chunksWithSong(kSongRecords));
      // The test's song is the last row; Space plays it, Enter opens the editor.
      keys = "End\nSpace\nEnter\nEsc\nEsc\n";
    } else {
      target = what.find("WLF") != std::string::npos ? "SONG.WLF" : "SONG.IMF";
      Bytes song;
      appendU16(song, static_cast<uint32_t>(kSongRecords.size()));
      dir.write(target, song + kSongRecords);
      if (what.find("NUKEM2.CMP") != std::string::npos) dir.write("NUKEM2.CMP", "archive");
      if (what.find("NUKEM2.EXE") != std::string::npos) dir.write("NUKEM2.EXE", "MZ");
      // Members unpacked from NUKEM2.CMP, without the archive itself.
      if (what.find("AUDIOHED.MNI") != std::string::npos) dir.write("AUDIOHED.MNI", Bytes(412, '\0'));
      if (what.find("AUDIOT.MNI") != std::string::npos) dir.write("AUDIOT.MNI", Bytes(16, '\0'));
      keys = "6\nEsc\n";
    }
    const RunResult r = dir.run({target}, keys, {"VOXTRAM_WAV=" + dir.file("OUT.WAV")});
    ASSERT_EQ(r.exitStatus, 0) << what << r.stdErr;
    const std::vector<int16_t> s = wavSamples(dir.read("OUT.WAV"));
    EXPECT_EQ(s.size(), tickStartSample(kSongTicks, static_cast<uint64_t>(c.tempo))) << what;
    EXPECT_GT(rmsLevel(s, 0, s.size()), 100.0) << what;
    const ScreenDump* editor = screenWith(r, "Editing IMF music.");
    ASSERT_NE(editor, nullptr) << what;
    EXPECT_EQ(editor->row(3), durationRow(static_cast<long long>(kSongTicks) / c.tempo, c.tempo)) << what;
  }
}

TEST(PlaySong, TheSongEditorPlaysTheSongAsEdited) {
  // Speed 200 doubles every delay: 5600 ticks, 10 s at 560.
  ScratchFolder dir;
  Bytes song;
  appendU16(song, static_cast<uint32_t>(kSongRecords.size()));
  dir.write("SONG.IMF", song + kSongRecords);
  const RunResult r = dir.run({"SONG.IMF"}, "2\n> 200\n6\nEsc\n> y\n", {"VOXTRAM_WAV=" + dir.file("OUT.WAV")});
  ASSERT_EQ(r.exitStatus, 0) << r.stdErr;
  EXPECT_EQ(wavSamples(dir.read("OUT.WAV")).size(), tickStartSample(2 * kSongTicks, 560));
}

TEST(PlaySong, AKeyStopsTheSongAndIsConsumed) {
  // A song of about a minute on the disk audio driver, which takes samples
  // at playing speed: the key comes 400 ms after Space, the device has had
  // less than 50 ms more than that when the player is gone.
  ScratchFolder dir;
  const std::string target = writeSongArchive(dir, SongGame::Keen4, chunksWithSong(noteRecords(60, 560)));
  const auto start = std::chrono::steady_clock::now();
  const RunResult r = dir.run({target}, "End\nSpace\nWait 400\nEsc\nEsc\n",
                              {"SDL_AUDIODRIVER=disk", "SDL_DISKAUDIOFILE=" + dir.file("device.raw")});
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  ASSERT_EQ(r.exitStatus, 0) << r.stdErr;
  const size_t deviceSamples = dir.read("device.raw").size() / 2;
  EXPECT_GT(deviceSamples, 44100u / 10);
  EXPECT_LT(deviceSamples, static_cast<size_t>(0.45 * 44100));
  EXPECT_LT(seconds, 5.0);
  // The first Esc stopped the song; the second one, read by the list, ended the run.
  EXPECT_EQ(r.last().waitFor, "key 5");
}

TEST(PlaySong, ALineTellsHowFarTheSongHasPlayed) {
  // A minute of song on the disk audio driver, from the list and from the
  // song editor: 1.5 s after Space (or 6) the foot line says a second of
  // sixty has played; the key then stops the song.
  const struct {
    const char* where;
    const char* keys;
    const char* waitFor;
  } cases[] = {
      {"list", "End\nSpace\nWait 1500\nEsc\nEsc\n", "key 4"},
      {"song editor", "End\nEnter\n6\nWait 1500\nEsc\nEsc\nEsc\n", "key 5"},
  };
  for (const auto& c : cases) {
    ScratchFolder dir;
    const std::string target = writeSongArchive(dir, SongGame::Keen4, chunksWithSong(noteRecords(60, 560)));
    const RunResult r = dir.run({target}, c.keys, {"SDL_AUDIODRIVER=disk", "SDL_DISKAUDIOFILE=" + dir.file("device.raw")});
    ASSERT_EQ(r.exitStatus, 0) << c.where << r.stdErr;
    const ScreenDump* during = nullptr;
    for (const ScreenDump& s : r.screens)
      if (s.waitFor == c.waitFor) during = &s;
    ASSERT_NE(during, nullptr) << c.where;
    EXPECT_EQ(during->row(29), "Playing the song: 1 of 60 seconds. Any key stops it.") << c.where;
    // Once stopped, the screen is drawn again without the line.
    EXPECT_EQ(r.last().row(29), "") << c.where;
  }
}

TEST(PlaySong, ItStopsByItselfAtTheEnd) {
  // Half a second of song on the disk driver, then the list reads its next
  // key without one being pressed for the song.
  ScratchFolder dir;
  const std::string target = writeSongArchive(dir, SongGame::Keen4, chunksWithSong(noteRecords(10, 28)));
  const RunResult r = dir.run({target}, "End\nSpace\nWait 3000\nEsc\n",
                              {"SDL_AUDIODRIVER=disk", "SDL_DISKAUDIOFILE=" + dir.file("device.raw")});
  ASSERT_EQ(r.exitStatus, 0) << r.stdErr;
  const size_t deviceSamples = dir.read("device.raw").size() / 2;
  EXPECT_GE(deviceSamples, tickStartSample(280, 560));
  EXPECT_LT(deviceSamples, tickStartSample(280, 560) + 44100 / 2);
  // The Esc after the wait reached the list, not the song.
  EXPECT_EQ(r.last().waitFor, "key 4");
}

TEST(PlaySound, PcSpeakerSoundsAtTheGamesPitchAndStepRate) {
  struct Case {
    const char* what;
    size_t samples;
    double hz;
  };
  // Keen 1-3: 73 words of 2000 (half a second of steps at 1193182 / 8192 a
  // second). Keen 4: 70 bytes of 60 at 140 steps a second.
  const Case cases[] = {
      {"Keen 1-3 words", stepStartSample(73, kWordToneRate), 1193182.0 / 2000},
      {"Keen 4 bytes", 70 * 315, 1193182.0 / 3600},
  };
  for (const Case& c : cases) {
    ScratchFolder dir;
    std::string target;
    if (std::string(c.what).find("Keen 1-3") != std::string::npos) {
      Bytes words;
      for (int i = 0; i < 73; ++i) appendU16(words, 2000);
      appendU16(words, 0xFFFF);
      dir.write("SOUNDS.CK1", buildSndFile({{words, 5, "TONE"}}));
      target = "SOUNDS.CK1";
    } else {
      std::vector<Bytes> chunks = keen4DemoChunks();
      chunks[0] = pcSoundChunk(Bytes(70, char(60)), 5, "TONE");
      target = writeSongArchive(dir, SongGame::Keen4, chunks);
    }
    const RunResult r = dir.run({target}, "Space\nEsc\n", {"VOXTRAM_WAV=" + dir.file("OUT.WAV")});
    ASSERT_EQ(r.exitStatus, 0) << c.what << r.stdErr;
    const std::vector<int16_t> s = wavSamples(dir.read("OUT.WAV"));
    EXPECT_EQ(s.size(), c.samples) << c.what;
    EXPECT_NEAR(crossingFrequency(s, 0, s.size() - 500), c.hz, c.hz / 100) << c.what;
  }
}

}  // namespace

namespace {

TEST(PlaySound, SpaceBlocksForTheSoundAndLittleMore) {
  // Half a second of tones on the disk audio driver (it takes samples at
  // playing speed): a run with Space against one without. A busy machine
  // holds a run up now and then, so the best of up to six counts.
  ScratchFolder dir;
  std::vector<Bytes> chunks = keen4DemoChunks();
  chunks[0] = pcSoundChunk(Bytes(70, '\x28'), 5, "TONE");
  const std::string target = writeSongArchive(dir, SongGame::Keen4, chunks);
  const std::vector<std::string> env = {"SDL_AUDIODRIVER=disk", "SDL_DISKAUDIOFILE=" + dir.file("device.raw")};
  auto timed = [&](const std::string& keys) {
    const auto start = std::chrono::steady_clock::now();
    const RunResult r = dir.run({target}, keys, env);
    EXPECT_EQ(r.exitStatus, 0) << r.stdErr;
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  };
  double best = 1e9;
  for (int attempt = 0; attempt < 6 && best >= 0.6; ++attempt) best = std::min(best, timed("Space\nEsc\n") - timed("Esc\n"));
  EXPECT_GE(best, 0.45);
  EXPECT_LT(best, 0.6);
  EXPECT_GE(dir.read("device.raw").size(), 2u * 22050u);
}

}  // namespace
