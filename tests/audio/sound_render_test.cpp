#include "audio/sound_render.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "audio/signal_measures.h"
#include "support/program_run.h"

namespace {

// The fade at the very end is left out of every measurement.
constexpr size_t kFade = 44100 / 250;

enum class Form { Bytes, Words };

struct ToneCase {
  const char* name;
  Form form;
  unsigned value;
  size_t steps;
  double hz;       // what the game plays
  size_t samples;  // steps at 140 or 1193182 / 8192 a second, worked out by hand
};

std::vector<int16_t> renderTones(Form form, const std::vector<unsigned>& values) {
  if (form == Form::Words) return renderPcSpeakerWords(std::vector<uint16_t>(values.begin(), values.end()));
  Bytes tones;
  for (unsigned v : values) tones.push_back(static_cast<char>(v));
  return renderPcSpeakerBytes(tones);
}

void PrintTo(const ToneCase& c, std::ostream* os) { *os << c.name; }

class PcSpeakerTone : public testing::TestWithParam<ToneCase> {};

TEST_P(PcSpeakerTone, PlaysAtTheGamesPitchForItsSteps) {
  const ToneCase& c = GetParam();
  const std::vector<int16_t> s = renderTones(c.form, std::vector<unsigned>(c.steps, c.value));
  ASSERT_EQ(s.size(), c.samples);
  EXPECT_NEAR(crossingFrequency(s, 0, s.size() - kFade), c.hz, c.hz * 0.002);
  EXPECT_GT(rmsLevel(s, 0, s.size() - kFade), 6000.0);
}

INSTANTIATE_TEST_SUITE_P(
    Table, PcSpeakerTone,
    testing::Values(
        // Keen 1-3: 0.5 s worth of steps of word 2000.
        ToneCase{"Words2000", Form::Words, 2000, 73, 596.591, 22102},
        // Keen 4: byte 60 for half a second.
        ToneCase{"Byte60", Form::Bytes, 60, 70, 331.439, 22050},
        ToneCase{"Byte10", Form::Bytes, 10, 28, 1988.637, 8820},
        ToneCase{"Byte255", Form::Bytes, 255, 140, 77.986, 44100},
        ToneCase{"Words1000", Form::Words, 1000, 146, 1193.182, 44205},
        ToneCase{"Words300", Form::Words, 300, 146, 3977.273, 44205},
        ToneCase{"Words8192", Form::Words, 8192, 300, 145.652, 90832}),
    [](const testing::TestParamInfo<ToneCase>& info) { return std::string(info.param.name); });

TEST(PcSpeakerSound, SilentStepsAreSilentToTheSample) {
  // Step boundaries of words fall between samples: step k starts at
  // floor(k x 44100 x 8192 / 1193182), so steps 1 and 2 begin at 302 and 605.
  const struct {
    Form form;
    unsigned value;
    size_t step1, step2, end;
  } cases[] = {{Form::Bytes, 40, 315, 630, 945}, {Form::Words, 2400, 302, 605, 908}};
  for (const auto& c : cases) {
    const std::vector<int16_t> s = renderTones(c.form, {c.value, 0, c.value});
    ASSERT_EQ(s.size(), c.end);
    EXPECT_GT(rmsLevel(s, 0, c.step1), 6000.0);
    EXPECT_EQ(peakLevel(s, c.step1, c.step2), 0);
    EXPECT_NE(s[c.step2], 0);
    EXPECT_GT(rmsLevel(s, c.step2, c.end - kFade), 6000.0);
  }
  // Silence only, and nothing at all.
  EXPECT_EQ(peakLevel(renderPcSpeakerBytes(Bytes(5, '\0')), 0, 5 * 315), 0);
  EXPECT_EQ(renderPcSpeakerBytes(Bytes()).size(), 0u);
  EXPECT_EQ(renderPcSpeakerWords({}).size(), 0u);
}

TEST(PcSpeakerSound, PhaseRunsOnAcrossSteps) {
  // The timer keeps counting when the next step comes: a tone that lasts
  // several steps, or changes to another, has no short half wave at a step
  // boundary. Neither half period divides a step.
  const struct {
    Form form;
    std::vector<unsigned> values;
    double shortestHalf, longestHalf;  // in samples
  } cases[] = {
      {Form::Bytes, std::vector<unsigned>(20, 7), 7.76, 7.76},
      {Form::Bytes, {7, 7, 7, 7, 7, 9, 9, 9, 9, 9, 7, 7, 7}, 7.76, 9.98},
      {Form::Words, std::vector<unsigned>(20, 1000), 18.48, 18.48},
  };
  for (const auto& c : cases) {
    const std::vector<int16_t> s = renderTones(c.form, c.values);
    for (size_t half : halfPeriods(s, 0, s.size() - kFade)) {
      EXPECT_GE(static_cast<double>(half), c.shortestHalf - 1.0);
      EXPECT_LE(static_cast<double>(half), c.longestHalf + 1.0);
    }
  }
}

TEST(PcSpeakerSound, ToneWordsOfWordFormData) {
  const struct {
    Bytes data;
    std::vector<uint16_t> words;
  } cases[] = {
      {bytesOf({0x64, 0x00, 0xFF, 0xFF}), {100}},
      {bytesOf({0xD0, 0x07, 0x00, 0x00, 0xD0, 0x07, 0xFF, 0xFF}), {2000, 0, 2000}},
      // An end word found at an odd offset by the loader: the word before it
      // is a tone, the lone byte is none.
      {bytesOf({0x12, 0xFF, 0xFF}), {0xFF12}},
      // The engine stops at the first end word.
      {bytesOf({0x10, 0x00, 0xFF, 0xFF, 0x20, 0x00}), {16}},
      // Without an end word every whole word counts.
      {bytesOf({0x10, 0x00, 0x20, 0x00}), {16, 32}},
      {bytesOf({0x05}), {}},
      {Bytes(), {}},
  };
  for (const auto& c : cases) EXPECT_EQ(pcToneWords(c.data), c.words);
}

// An instrument whose modulator is silent (total level 3F), so the carrier's
// sine alone sounds: full level, fastest attack, sustained, fast release.
Bytes sineInstrument() {
  return bytesOf({0x21, 0x21, 0x3F, 0x00, 0xF0, 0xF0, 0x0F, 0x0F, 0, 0, 0, 0, 0, 0, 0, 0});
}

// The same with the modulator at work: a level of 10 and multiplier 1 make a
// bright FM tone whose fundamental stays at the carrier's frequency.
Bytes fmInstrument() {
  return bytesOf({0x21, 0x21, 0x10, 0x00, 0xF0, 0xF0, 0x0F, 0x0F, 0, 0, 0, 0, 0, 0, 0, 0});
}

struct NoteCase {
  uint8_t fNumber;
  uint8_t octave;
};

void PrintTo(const NoteCase& c, std::ostream* os) { *os << "F-number " << int{c.fNumber} << " block " << int{c.octave}; }

class AdLibPitch : public testing::TestWithParam<NoteCase> {};

TEST_P(AdLibPitch, FollowsFNumberAndBlock) {
  const NoteCase& c = GetParam();
  const double hz = c.fNumber * 49716.0 / (1 << (20 - c.octave));
  const Bytes notes(140, static_cast<char>(c.fNumber));  // one second
  const std::vector<int16_t> sine = renderAdLibSound({sineInstrument(), c.octave, notes});
  ASSERT_EQ(sine.size(), 44100u);
  EXPECT_NEAR(crossingFrequency(sine, 2000, 44000), hz, hz * 0.002);
  const std::vector<int16_t> fm = renderAdLibSound({fmInstrument(), c.octave, notes});
  EXPECT_NEAR(autocorrelationFrequency(fm, 2000, 44000, hz / 1.5, hz * 1.5), hz, hz * 0.005);
  // The modulator is heard: the FM tone is not the carrier's sine.
  EXPECT_NE(fm, sine);
}

INSTANTIATE_TEST_SUITE_P(Table, AdLibPitch,
                         testing::Values(NoteCase{200, 5}, NoteCase{128, 4}, NoteCase{255, 6}, NoteCase{64, 7},
                                         NoteCase{100, 6}, NoteCase{144, 3}));

TEST(AdLibSound, NotesLastTheirStepsAndKeyOffFallsSilent) {
  // 70 notes, then 70 key-off bytes: one second at 140 notes a second.
  const std::vector<int16_t> s = renderAdLibSound({sineInstrument(), 5, Bytes(70, '\xC8') + Bytes(70, '\0')});
  ASSERT_EQ(s.size(), 140u * 315u);
  // One voice at full level, doubled, stands next to the PC speaker's 9000.
  EXPECT_GT(peakLevel(s, 0, 70 * 315), 7500);
  EXPECT_LT(peakLevel(s, 0, 70 * 315), 9000);
  EXPECT_GT(rmsLevel(s, 1000, 70 * 315), 5000.0);
  // Release rate F has died away within 50 ms of the key-off.
  EXPECT_LT(rmsLevel(s, 70 * 315 + 2205, s.size()), 20.0);
  EXPECT_EQ(renderAdLibSound({sineInstrument(), 5, Bytes()}).size(), 0u);
}

TEST(AdLibSound, DoubledNotesGiveTheSamplesOfTheStoredOnes) {
  // What the player reads from PLAYSOUND.DAT (every note twice, taken twice
  // as fast) must sound exactly like the entry as an export renders it.
  const Bytes notes = bytesOf({0x80, 0x90, 0x90, 0, 0xA0, 0xFF, 0, 0, 0x40, 0x41, 0x42});
  Bytes doubled;
  for (char n : notes) doubled.append(2, n);
  for (const Bytes& instrument : {sineInstrument(), fmInstrument()}) {
    const std::vector<int16_t> stored = renderAdLibSound({instrument, 4, notes});
    ASSERT_EQ(stored.size(), notes.size() * 315);
    EXPECT_EQ(renderAdLibSound({instrument, 4, doubled}, AdLibNoteTiming::Doubled), stored);
  }
}

TEST(AdLibSound, InstrumentBytesReachTheirRegisters) {
  // Carrier waveform 1 (half sine: nothing below zero) is heard because the
  // engine turns waveform select on.
  Bytes halfSine = sineInstrument();
  halfSine[9] = 1;
  const Bytes notes(70, '\xC8');
  const std::vector<int16_t> half = renderAdLibSound({halfSine, 5, notes});
  EXPECT_GT(peakLevel(half, 0, half.size()), 7500);
  EXPECT_GT(*std::min_element(half.begin(), half.end()), -100);

  // A short instrument reads as zeros: without its attack/decay bytes the
  // attack rate is 0 and the envelope never rises.
  const std::vector<int16_t> empty = renderAdLibSound({sineInstrument().substr(0, 4), 5, notes});
  EXPECT_EQ(empty.size(), notes.size() * 315);
  EXPECT_LT(peakLevel(empty, 0, empty.size()), 10);
}

}  // namespace
