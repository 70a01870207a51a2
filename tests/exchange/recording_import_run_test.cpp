#include <gtest/gtest.h>

#include <cmath>

#include "audio/signal_measures.h"
#include "audio/sound_render.h"
#include "audio/wav_file.h"
#include "fixtures.h"
#include "support/program_run.h"
#include "support/song_archives.h"

namespace {

// Half a second of a 440 Hz sine at 22050 frames a second.
Bytes sineRecording() {
  std::vector<int16_t> s(11025);
  for (size_t i = 0; i < s.size(); ++i) s[i] = static_cast<int16_t>(12000 * std::sin(2 * M_PI * 440 * i / 22050.0));
  return writeWavFile(s, 22050);
}

TEST(RecordingImportRun, ARecordingBecomesASoundThatPlaysAtItsPitch) {
  // I on the recording, V onto the first sound (from its name column: the
  // sound goes onto the sound, the name stays), Space: the player plays the
  // tones the recording became, one per step of the game's sound service.
  struct Case {
    const char* what;
    const char* summary;  // the start of the one line shown after the import
    size_t samples;
  } cases[] = {
      {"Keen 4, 140 steps a second", "Recording: 70 steps, 0 silent, pitch 442 Hz to 442 Hz", 70 * 315},
      {"Keen 1, 1193182 / 8192 steps a second", "Recording: 73 steps, 0 silent, pitch 440 Hz to 440 Hz",
       stepStartSample(73, kWordToneRate)},
  };
  for (const Case& c : cases) {
    ScratchFolder dir;
    std::string target;
    if (std::string(c.what).find("Keen 4") != std::string::npos) {
      target = writeSongArchive(dir, SongGame::Keen4, keen4DemoChunks());
    } else {
      target = "SOUNDS.CK1";
      dir.write(target, buildSndFile(demoSndSounds()));
    }
    dir.write("REC.WAV", sineRecording());
    const RunResult r =
        dir.run({target}, "I\n> REC.WAV\nx\nRight\nRight\nV\nSpace\nEsc\n> y\n", {"VOXTRAM_WAV=" + dir.file("OUT.WAV")});
    ASSERT_EQ(r.exitStatus, 0) << c.what << r.stdErr;
    ASSERT_EQ(r.screens.size(), 9u) << c.what;
    EXPECT_EQ(r.screens[3].row(29), "Imported REC.WAV as a sound: V pastes it on a sound row.") << c.what;
    EXPECT_EQ(r.screens[6].row(29), "Pasted the sound into entry 0.") << c.what;
    EXPECT_EQ(r.screens[6].row(7), r.screens[5].row(7)) << c.what;  // the name and priority stay
    bool shown = false;
    for (const auto& s : r.screens)
      for (const auto& row : s.rows)
        if (row.rfind(c.summary, 0) == 0) shown = true;
    EXPECT_TRUE(shown) << c.what << r.last().text();
    const std::vector<int16_t> s = wavSamples(dir.read("OUT.WAV"));
    EXPECT_EQ(s.size(), c.samples) << c.what;
    EXPECT_NEAR(crossingFrequency(s, 0, s.size() - 400), 440.0, 4.4) << c.what;
  }
}

}  // namespace
