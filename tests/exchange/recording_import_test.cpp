#include "exchange/recording_import.h"

#include <gtest/gtest.h>
#include <sndfile.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <limits>
#include <numbers>
#include <random>
#include <set>

#include "audio/wav_file.h"
#include "support/program_run.h"
#include "support/sndfile_wav.h"

namespace {

constexpr double kClock = 1193182.0;

// A stretch of recording: a tone whose frequency follows hz(seconds into the
// stretch), or silence when hz is empty.
struct Stretch {
  double seconds;
  std::function<double(double)> hz;
  float amplitude = 0.5f;
};

std::function<double(double)> steady(double hz) {
  return [hz](double) { return hz; };
}

// The frames of the stretches, one after the other, the phase running on
// across them. `channels` 2 gives a right channel a quarter period behind.
std::vector<float> render(const std::vector<Stretch>& stretches, int rate, int channels = 1) {
  std::vector<float> out;
  double phase = 0;
  for (const Stretch& s : stretches) {
    const int64_t frames = std::llround(s.seconds * rate);
    for (int64_t i = 0; i < frames; ++i) {
      const double f = s.hz ? s.hz(static_cast<double>(i) / rate) : 0.0;
      const double angle = 2 * std::numbers::pi * phase;
      out.push_back(f > 0 ? s.amplitude * static_cast<float>(std::sin(angle)) : 0.0f);
      if (channels == 2) out.push_back(f > 0 ? s.amplitude * static_cast<float>(std::cos(angle)) : 0.0f);
      phase += f / rate;
      phase -= std::floor(phase);
    }
  }
  return out;
}

// What a step of a conversion should hold: the frequency of the stretch its
// whole slice lies in (0 for silence), or nothing when it straddles two.
struct StepTruth {
  bool known = false;
  double hz = 0;
};

std::vector<StepTruth> truthOf(const std::vector<Stretch>& stretches, int rate, double stepRate, int steps) {
  std::vector<StepTruth> out(static_cast<size_t>(steps));
  for (int k = 0; k < steps; ++k) {
    const double from = k / stepRate, to = (k + 1) / stepRate;
    double begin = 0;
    for (const Stretch& s : stretches) {
      const double end = begin + std::llround(s.seconds * rate) / static_cast<double>(rate);
      if (from >= begin && to <= end) {
        const double mid = (from + to) / 2 - begin;
        out[static_cast<size_t>(k)] = {true, s.hz ? s.hz(mid) : 0.0};
      }
      begin = end;
    }
  }
  return out;
}

int toneAt(const ConvertedRecording& c, ToneForm form, int k) {
  return form == ToneForm::Byte ? byteAt(c.data, k) : readU16(c.data, 2 * k);
}

// Every step whose slice lies in one stretch: a detected pitch within 3% of
// the tone and a stored value the speaker plays as near as the form allows,
// or silence in silence. Returns the count of steps checked.
int expectFollows(const ConvertedRecording& c, const std::vector<Stretch>& stretches, int rate,
                  const RecordingOptions& o, const std::string& what) {
  const std::vector<StepTruth> truth = truthOf(stretches, rate, o.stepRate, c.summary.steps);
  int checked = 0;
  for (int k = 0; k < c.summary.steps; ++k) {
    const StepTruth& t = truth[static_cast<size_t>(k)];
    if (!t.known) continue;
    ++checked;
    const int v = toneAt(c, o.form, k);
    const float detected = c.pitches[static_cast<size_t>(k)];
    if (t.hz == 0) {
      EXPECT_EQ(v, 0) << what << " step " << k << " should be silent";
      EXPECT_EQ(detected, 0) << what << " step " << k;
      continue;
    }
    EXPECT_NEAR(detected / t.hz, 1.0, 0.03) << what << " step " << k << ": " << t.hz << " Hz heard as " << detected;
    if (o.form == ToneForm::Word) {
      EXPECT_NEAR(kClock / v / t.hz, 1.0, 0.03) << what << " step " << k << ": word " << v << " for " << t.hz;
    } else {
      // Within 3% where bytes are that fine; at the top, where a byte is a
      // wider step, the nearest byte or the next; below 78 Hz the lowest pitch.
      const double ideal = std::min(kClock / 60 / t.hz, 255.0);
      EXPECT_TRUE(std::abs(v / ideal - 1) <= 0.03 || std::abs(v - ideal) < 1)
          << what << " step " << k << ": byte " << v << " for " << t.hz;
    }
  }
  return checked;
}

TEST(RecordingImport, PureTonesAndSilenceGapsInEveryEncodingLayoutAndRate) {
  struct Layout {
    int format;
    int channels;
    int rate;
  } layouts[] = {
      {SF_FORMAT_WAV | SF_FORMAT_PCM_U8, 1, 8000},     {SF_FORMAT_WAV | SF_FORMAT_PCM_16, 2, 8000},
      {SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1, 22050},    {SF_FORMAT_WAV | SF_FORMAT_FLOAT, 2, 22050},
      {SF_FORMAT_WAV | SF_FORMAT_PCM_24, 1, 44100},    {SF_FORMAT_WAV | SF_FORMAT_PCM_U8, 2, 44100},
      {SF_FORMAT_WAVEX | SF_FORMAT_PCM_24, 2, 48000},  {SF_FORMAT_WAV | SF_FORMAT_FLOAT, 1, 48000},
  };
  for (const Layout& l : layouts) {
    // Nine tones from 60 Hz to a period of 4.5 samples, evenly spaced in
    // pitch, each followed by a gap. The highest period falls halfway
    // between two lags, which both miss it by more than the threshold.
    std::vector<Stretch> stretches;
    for (int i = 0; i < 9; ++i) {
      stretches.push_back({0.15, steady(60 * std::pow(l.rate / 4.5 / 60, i / 8.0))});
      stretches.push_back({0.06, nullptr});
    }
    const Bytes file = sndfileWrite(render(stretches, l.rate, l.channels), l.channels, l.rate, l.format);
    const WavRecording r = readWavFile(file);
    ASSERT_EQ(r.error, WavError::None) << r.detail;
    for (const int soundForm : {1, 2}) {
      const RecordingOptions o = recordingOptionsFor(soundForm);
      const std::string what = std::to_string(l.rate) + " Hz, " + std::to_string(l.channels) + " channels, format " +
                               std::to_string(l.format) + ", form " + std::to_string(soundForm);
      const ConvertedRecording c = convertRecording(r.samples, r.rate, o);
      EXPECT_GT(expectFollows(c, stretches, l.rate, o, what), c.summary.steps * 3 / 4) << what;
      EXPECT_EQ(c.summary.noisySteps, 0) << what;
    }
  }
}

TEST(RecordingImport, Glides) {
  struct Glide {
    const char* what;
    int rate;
    double seconds;
    std::function<double(double)> hz;
    bool ownWriter;  // through writeWavFile, else libsndfile 8-bit
  } glides[] = {
      {"up, 100 to 4000 Hz exponentially", 44100, 2.0, [](double t) { return 100 * std::pow(40.0, t / 2.0); }, true},
      {"down, 2500 to 120 Hz exponentially", 22050, 1.5,
       [](double t) { return 2500 * std::pow(120 / 2500.0, t / 1.5); }, false},
  };
  for (const Glide& g : glides) {
    const std::vector<Stretch> stretches = {{g.seconds, g.hz, 0.7f}};
    const std::vector<float> frames = render(stretches, g.rate);
    std::vector<int16_t> pcm;
    for (const float f : frames) pcm.push_back(static_cast<int16_t>(std::lround(f * 32767)));
    const Bytes file = g.ownWriter ? writeWavFile(pcm, g.rate)
                                   : sndfileWrite(frames, 1, g.rate, SF_FORMAT_WAV | SF_FORMAT_PCM_U8);
    const WavRecording r = readWavFile(file);
    ASSERT_EQ(r.error, WavError::None) << r.detail;
    for (const int soundForm : {1, 2}) {
      const RecordingOptions o = recordingOptionsFor(soundForm);
      const ConvertedRecording c = convertRecording(r.samples, r.rate, o);
      EXPECT_EQ(expectFollows(c, stretches, g.rate, o, g.what), c.summary.steps) << g.what;
    }
  }
}

// The speaker's own sound: a square wave at the tone's pitch, averaged over
// each sample as the player renders it.
std::vector<float> speakerSquare(const std::vector<int>& bytes, int rate) {
  std::vector<float> out;
  double phase = 0;
  // The integral of a square wave of period 1 (+1, then -1) from a period's start.
  auto integral = [](double p) {
    const double t = p - std::floor(p);
    return t < 0.5 ? t : 1 - t;
  };
  for (size_t k = 0; k < bytes.size(); ++k) {
    const int64_t end = static_cast<int64_t>(std::floor((k + 1) * rate / kAudiotStepRate));
    const double step = bytes[k] ? kClock / (60.0 * bytes[k]) / rate : 0;
    while (static_cast<int64_t>(out.size()) < end) {
      if (step == 0) {
        out.push_back(0);
        continue;
      }
      const double before = phase;
      phase += step;
      out.push_back(0.4f * static_cast<float>(2 * (integral(phase) - integral(before)) / step));
    }
  }
  return out;
}

TEST(RecordingImport, ARecordedSpeakerSoundComesBackAsItsBytes) {
  const std::vector<int> held = {40, 0, 100, 12, 255, 5, 0, 60, 200, 3, 20};
  constexpr int kHold = 6;
  std::vector<int> bytes;
  for (const int v : held) bytes.insert(bytes.end(), kHold, v);
  const ConvertedRecording c = convertRecording(speakerSquare(bytes, 44100), 44100, RecordingOptions{});
  ASSERT_EQ(c.data.size(), bytes.size() + 1);
  EXPECT_EQ(c.data.back(), '\0');
  for (size_t k = 0; k < bytes.size(); ++k) {
    // Next to another tone the windows see both.
    const bool besideOther = (k % kHold == 0 && k > 0 && bytes[k - 1] != 0) ||
                             (k % kHold == kHold - 1 && k + 1 < bytes.size() && bytes[k + 1] != 0);
    if (bytes[k] == 0 || !besideOther) {
      EXPECT_EQ(byteAt(c.data, static_cast<int64_t>(k)), bytes[k]) << "step " << k;
    }
  }
  EXPECT_EQ(c.summary.silentSteps, 2 * kHold);
}

TEST(RecordingImport, WhatCountsAsQuiet) {
  const int rate = 22050;
  const float nan = std::numeric_limits<float>::quiet_NaN();
  auto filled = [](double seconds, const std::function<float(double)>& f) {
    std::vector<float> s(static_cast<size_t>(seconds * 22050));
    for (size_t i = 0; i < s.size(); ++i) s[i] = f(static_cast<double>(i) / 22050);
    return s;
  };
  auto sine = [](float amplitude, float offset) {
    return [=](double t) { return offset + amplitude * static_cast<float>(std::sin(2 * std::numbers::pi * 440 * t)); };
  };
  struct Case {
    const char* what;
    bool afterLoudTone;  // 0.3 s of a 440 Hz tone at half scale first
    std::vector<float> part;
    bool heard;
  } cases[] = {
      {"digital silence", false, std::vector<float>(6615, 0.0f), false},
      {"a tone at -60 dB of full scale", false, filled(0.3, sine(0.001f, 0)), false},
      {"a tone 34 dB under the loud one", true, filled(0.3, sine(0.01f, 0)), false},
      {"a tone 20 dB under the loud one", true, filled(0.3, sine(0.05f, 0)), true},
      {"a constant offset", false, std::vector<float>(6615, 0.3f), false},
      {"a tone on an offset", false, filled(0.3, sine(0.2f, 0.3f)), true},
      {"samples that are not numbers", true, std::vector<float>(6615, nan), false},
  };
  for (const Case& c : cases) {
    std::vector<float> samples = c.afterLoudTone ? filled(0.3, sine(0.5f, 0)) : std::vector<float>();
    const size_t partFrom = samples.size();
    samples.insert(samples.end(), c.part.begin(), c.part.end());
    const ConvertedRecording out = convertRecording(samples, rate, RecordingOptions{});
    int checked = 0;
    for (int k = 0; k < out.summary.steps; ++k) {
      if (k * rate / kAudiotStepRate < partFrom) continue;
      ++checked;
      if (c.heard) {
        EXPECT_NEAR(out.pitches[static_cast<size_t>(k)] / 440.0, 1.0, 0.03) << c.what << " step " << k;
      } else {
        EXPECT_EQ(byteAt(out.data, k), 0) << c.what << " step " << k;
      }
    }
    EXPECT_GE(checked, 40) << c.what;
  }
  const ConvertedRecording silent = convertRecording(std::vector<float>(22050, 0.0f), rate, RecordingOptions{});
  EXPECT_EQ(silent.summary.silentSteps, 140);
  EXPECT_EQ(silent.summary.lowestHz, 0);
  EXPECT_EQ(silent.summary.highestHz, 0);
}

TEST(RecordingImport, NoiseIsARattleOrSilenceAsAsked) {
  std::mt19937 random(20);
  std::uniform_real_distribution<float> noise(-0.5f, 0.5f);
  std::vector<float> hiss(11025), noisyTone = render({{0.5, steady(440)}}, 22050);
  for (float& s : hiss) s = noise(random);
  for (float& s : noisyTone) s += noise(random) / 10;  // 22 dB under the tone

  RecordingOptions quietly;
  quietly.noisy = NoisySteps::Silence;
  const ConvertedRecording off = convertRecording(hiss, 22050, quietly);
  EXPECT_EQ(off.data, Bytes(71, '\0'));
  EXPECT_EQ(off.summary.noisySteps, 70);
  EXPECT_EQ(off.summary.silentSteps, 70);

  const ConvertedRecording rattle = convertRecording(hiss, 22050, RecordingOptions{});
  const std::set<char> values(rattle.data.begin(), rattle.data.end() - 1);
  EXPECT_EQ(rattle.summary.noisySteps, 70);
  EXPECT_EQ(rattle.summary.silentSteps, 0);
  EXPECT_EQ(values.count('\0'), 0u);
  EXPECT_GT(values.size(), 20u) << "the tones of noise should wander";

  // A tone in moderate noise is still a tone.
  const ConvertedRecording tone = convertRecording(noisyTone, 22050, quietly);
  EXPECT_EQ(tone.summary.noisySteps, 0);
  EXPECT_EQ(expectFollows(tone, {{0.5, steady(440)}}, 22050, quietly, "tone in noise"), 70);
}

TEST(RecordingImport, PitchesBeyondTheFormAreClamped) {
  const std::vector<float> hum = render({{0.5, steady(60)}}, 11025);
  const ConvertedRecording bytes = convertRecording(hum, 11025, recordingOptionsFor(1));
  EXPECT_EQ(bytes.data, Bytes(70, '\xFF') + '\0');  // 78 Hz, the lowest a byte plays
  EXPECT_EQ(bytes.summary.clampedSteps, 70);
  EXPECT_DOUBLE_EQ(bytes.summary.lowestHz, kClock / (60 * 255));
  EXPECT_DOUBLE_EQ(bytes.summary.highestHz, kClock / (60 * 255));
  // A word plays it: 1193182 / 60.
  const ConvertedRecording words = convertRecording(hum, 11025, recordingOptionsFor(2));
  EXPECT_EQ(words.summary.clampedSteps, 0);
  for (int k = 0; k < words.summary.steps; ++k) EXPECT_NEAR(readU16(words.data, 2 * k), 19886, 200) << k;
}

TEST(RecordingImport, StepCountsAndClosingValues) {
  RecordingOptions bytes = recordingOptionsFor(1), words = recordingOptionsFor(2), slow = bytes, fast = bytes;
  slow.stepRate = 0.5;
  fast.stepRate = 1001;
  struct Case {
    size_t frames;
    int rate;
    RecordingOptions options;
    int steps;
  } cases[] = {
      {44100, 44100, bytes, 140},
      {44100, 44100, words, 146},  // 145.65 a second
      {22050, 44100, words, 73},   // 72.8
      {25, 1000, bytes, 4},        // 3.5 steps: a half goes to the even count
      {75, 1000, bytes, 10},       // 10.5
      {76, 1000, bytes, 11},
      {0, 44100, bytes, 0},
      {0, 44100, words, 0},
      {1000, 999, bytes, 0},  // rates and step rates out of range give no steps
      {1000, 768001, words, 0},
      {1000, 8000, slow, 0},
      {1000, 8000, fast, 0},
  };
  for (const Case& c : cases) {
    const ConvertedRecording out = convertRecording(std::vector<float>(c.frames, 0.0f), c.rate, c.options);
    const bool word = c.options.form == ToneForm::Word;
    EXPECT_EQ(out.summary.steps, c.steps) << c.frames << " frames at " << c.rate;
    EXPECT_EQ(out.pitches.size(), static_cast<size_t>(c.steps));
    EXPECT_EQ(out.data, word ? Bytes(2 * static_cast<size_t>(c.steps), '\0') + "\xFF\xFF"
                             : Bytes(static_cast<size_t>(c.steps) + 1, '\0'))
        << c.frames << " frames at " << c.rate;
  }
}

TEST(RecordingImport, SummaryLine) {
  RecordingSummary mixed;
  mixed.steps = 140;
  mixed.silentSteps = 12;
  mixed.lowestHz = kClock / (60 * 255);
  mixed.highestHz = kClock / 600;
  EXPECT_EQ(describeRecording(mixed), "Recording: 140 steps, 12 silent, pitch 78 Hz to 1989 Hz");
  RecordingSummary silent;
  silent.steps = silent.silentSteps = 5;
  EXPECT_EQ(describeRecording(silent), "Recording: 5 steps, all silent");
  EXPECT_EQ(describeRecording(RecordingSummary{}), "Recording: 0 steps, all silent");
}

TEST(RecordingImport, AWavFromSox) {
  ScratchFolder folder;
  const std::string path = folder.file("tone.wav");
  const std::string command = "sox -n -r 48000 -c 2 -b 24 '" + path + "' synth 0.5 sine 440 pad 0 0.25 2>&1";
  ASSERT_EQ(std::system(command.c_str()), 0) << "sox failed: it comes with the Debian package sox";
  const WavRecording r = readWavFile(folder.read("tone.wav"));
  ASSERT_EQ(r.error, WavError::None) << r.detail;
  EXPECT_EQ(r.rate, 48000);
  EXPECT_EQ(r.channels, 2);
  ASSERT_EQ(r.samples.size(), 36000u);
  const RecordingOptions o = recordingOptionsFor(1);
  const ConvertedRecording c = convertRecording(r.samples, r.rate, o);
  EXPECT_EQ(c.summary.steps, 105);
  EXPECT_EQ(expectFollows(c, {{0.5, steady(440)}, {0.25, nullptr}}, 48000, o, "sox"), 105);
}

}  // namespace
