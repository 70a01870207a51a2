#include "audio/wav_file.h"

#include <gtest/gtest.h>
#include <sndfile.h>

#include <cmath>
#include <limits>
#include <numbers>

#include "exchange/exchange_formats.h"
#include "support/sndfile_wav.h"

namespace {

Bytes le16(uint32_t v) {
  Bytes b;
  appendU16(b, v);
  return b;
}
Bytes le32(uint32_t v) {
  Bytes b;
  appendU32(b, v);
  return b;
}

// A WAV header with a 16-byte "fmt " chunk, written field by field, and the
// data chunk holding `data`.
Bytes handWav(int formatTag, int channels, uint32_t rate, int bits, const Bytes& data) {
  const int blockAlign = channels * bits / 8;
  return "RIFF" + le32(static_cast<uint32_t>(36 + data.size())) + "WAVEfmt " + le32(16) +
         le16(static_cast<uint32_t>(formatTag)) + le16(static_cast<uint32_t>(channels)) + le32(rate) +
         le32(rate * static_cast<uint32_t>(blockAlign)) + le16(static_cast<uint32_t>(blockAlign)) +
         le16(static_cast<uint32_t>(bits)) + "data" + le32(static_cast<uint32_t>(data.size())) + data;
}

std::vector<int16_t> extremes() {
  std::vector<int16_t> s = {0, 1, -1, 32767, -32768, 12345, -12345};
  for (int i = 0; i < 1000; ++i) s.push_back(static_cast<int16_t>(i * 61 - 30000));
  return s;
}

TEST(WavWriter, CanonicalHeaderAndLittleEndianSamples) {
  struct Case {
    int rate;
    std::vector<int16_t> samples;
  } cases[] = {{44100, {}}, {8000, {1, -2, 0x7FFF, -0x8000}}, {11025, extremes()}};
  for (const Case& c : cases) {
    Bytes data;
    for (const int16_t s : c.samples) data += le16(static_cast<uint16_t>(s));
    const Bytes expected = handWav(1, 1, static_cast<uint32_t>(c.rate), 16, data);
    const Bytes written = writeWavFile(c.samples, c.rate);
    EXPECT_EQ(written.substr(0, 44), expected.substr(0, 44)) << c.rate;
    EXPECT_TRUE(written == expected) << c.rate << ": the samples differ";
  }
  // The four samples of the second case, spelled out.
  EXPECT_EQ(writeWavFile({1, -2, 0x7FFF, -0x8000}, 8000).substr(36),
            Bytes("data\x08\0\0\0\x01\0\xFE\xFF\xFF\x7F\0\x80", 16));
}

TEST(WavWriter, RefusesRatesBelowOne) {
  EXPECT_EQ(writeWavFile({1, 2}, 0), "");
  EXPECT_EQ(writeWavFile({1, 2}, -44100), "");
}

TEST(WavWriter, ReadsBackEqual) {
  const std::vector<int16_t> samples = extremes();
  const WavRecording back = readWavFile(writeWavFile(samples, 22050));
  ASSERT_EQ(back.error, WavError::None) << back.detail;
  EXPECT_EQ(back.rate, 22050);
  EXPECT_EQ(back.channels, 1);
  ASSERT_EQ(back.samples.size(), samples.size());
  for (size_t i = 0; i < samples.size(); ++i) EXPECT_EQ(back.samples[i], samples[i] / 32768.0f) << i;
}

TEST(WavReader, EveryEncodingLayoutAndRateMixedToMono) {
  struct Case {
    int format;
    int channels;
    int rate;
    float tolerance;  // two steps of the encoding: libsndfile writes full scale
                      // as 127 and reads it as 128 (8-bit; likewise wider)
  } cases[] = {
      {SF_FORMAT_WAV | SF_FORMAT_PCM_U8, 1, 8000, 2.0f / 128},
      {SF_FORMAT_WAV | SF_FORMAT_PCM_U8, 2, 22050, 2.0f / 128},
      {SF_FORMAT_WAV | SF_FORMAT_PCM_16, 2, 44100, 2.0f / 32768},
      {SF_FORMAT_WAV | SF_FORMAT_PCM_24, 1, 48000, 2.0f / 8388608},
      {SF_FORMAT_WAV | SF_FORMAT_PCM_24, 2, 8000, 2.0f / 8388608},
      {SF_FORMAT_WAV | SF_FORMAT_FLOAT, 1, 22050, 0},
      {SF_FORMAT_WAV | SF_FORMAT_FLOAT, 2, 48000, 0},
      {SF_FORMAT_WAVEX | SF_FORMAT_PCM_16, 2, 48000, 2.0f / 32768},
      {SF_FORMAT_WAVEX | SF_FORMAT_FLOAT, 1, 44100, 0},
      {SF_FORMAT_RF64 | SF_FORMAT_PCM_16, 1, 44100, 2.0f / 32768},
  };
  for (const Case& c : cases) {
    // Left a rising ramp, right a falling one at a third of the level: the
    // mix-down is their mean.
    const size_t frames = 1500;
    std::vector<float> interleaved, mono;
    for (size_t i = 0; i < frames; ++i) {
      const float left = -0.9f + 1.8f * static_cast<float>(i) / frames;
      const float right = -left / 3;
      interleaved.push_back(left);
      if (c.channels == 2) interleaved.push_back(right);
      mono.push_back(c.channels == 2 ? (left + right) / 2 : left);
    }
    const Bytes file = sndfileWrite(interleaved, c.channels, c.rate, c.format);
    ASSERT_FALSE(file.empty()) << std::hex << c.format;
    EXPECT_TRUE(isStandardWav(file)) << std::hex << c.format;
    const WavRecording r = readWavFile(file);
    ASSERT_EQ(r.error, WavError::None) << std::hex << c.format << " " << r.detail;
    EXPECT_EQ(r.rate, c.rate);
    EXPECT_EQ(r.channels, c.channels);
    ASSERT_EQ(r.samples.size(), frames) << std::hex << c.format;
    for (size_t i = 0; i < frames; ++i)
      ASSERT_NEAR(r.samples[i], mono[i], c.tolerance) << std::hex << c.format << " frame " << std::dec << i;
  }
}

TEST(WavReader, ContentThatIsNotANumberOrCutShort) {
  const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
  const WavRecording odd =
      readWavFile(sndfileWrite({0.5f, nan, -inf, inf, -0.25f}, 1, 8000, SF_FORMAT_WAV | SF_FORMAT_FLOAT));
  ASSERT_EQ(odd.error, WavError::None) << odd.detail;
  EXPECT_EQ(odd.samples, (std::vector<float>{0.5f, 0, 0, 0, -0.25f}));

  // A data chunk that announces 1000 frames and holds 3 and a half.
  Bytes cut = handWav(1, 1, 8000, 16, le16(100) + le16(200) + le16(300) + "\x01");
  putU32(cut, 40, 2000);
  const WavRecording part = readWavFile(cut);
  ASSERT_EQ(part.error, WavError::None) << part.detail;
  EXPECT_EQ(part.samples, (std::vector<float>{100 / 32768.0f, 200 / 32768.0f, 300 / 32768.0f}));
}

TEST(WavReader, FrameLimit) {
  const Bytes file = writeWavFile(std::vector<int16_t>(5000, 7), 8000);
  EXPECT_EQ(readWavFile(file, 5000).samples.size(), 5000u);
  const WavRecording over = readWavFile(file, 4999);
  EXPECT_EQ(over.error, WavError::TooLong);
  EXPECT_TRUE(over.samples.empty());
}

TEST(WavReader, TypedErrorsAndNothingOnStderr) {
  const Bytes good = handWav(1, 1, 8000, 16, Bytes(64, '\x10'));
  Bytes noChannels = good, noRate = good;
  putU32(noChannels, 20, 0x00000001);  // format 1, 0 channels
  putU32(noRate, 24, 0);
  struct Case {
    const char* what;
    Bytes file;
    WavError error;
  } cases[] = {
      {"empty", "", WavError::NotWav},
      {"text", "This is a list of sounds, not a recording.\r\n", WavError::NotWav},
      {"AIFF", sndfileWrite(std::vector<float>(100, 0.5f), 1, 8000, SF_FORMAT_AIFF | SF_FORMAT_PCM_16),
       WavError::NotWav},
      {"header cut in fmt", good.substr(0, 30), WavError::Damaged},
      {"no channels", noChannels, WavError::Damaged},
      {"no rate", noRate, WavError::Damaged},
      {"unknown sample encoding", handWav(0x7777, 1, 8000, 16, Bytes(64, '\x10')), WavError::Damaged},
  };
  for (const Case& c : cases) {
    ::testing::internal::CaptureStderr();
    const WavRecording r = readWavFile(c.file);
    const bool standard = isStandardWav(c.file);
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(r.error, c.error) << c.what << ": " << r.detail;
    EXPECT_FALSE(r.detail.empty()) << c.what;
    EXPECT_TRUE(r.samples.empty()) << c.what;
    EXPECT_FALSE(standard) << c.what;
    EXPECT_EQ(said, "") << c.what;
  }
  EXPECT_TRUE(isStandardWav(good));
}

TEST(WavReader, TheProgramsOwnSoundWaveIsAStandardWavToo) {
  // So the import must look for its "^^" mark before it takes a WAV as a recording.
  const Bytes wave = buildSoundWave(Bytes("\x0A\x14\0", 3), Bytes("\x02\0\0\0\x05\x02\x0A\x14\0", 9));
  ASSERT_EQ(wave.substr(44, 2), "^^");
  EXPECT_TRUE(isStandardWav(wave));
}

}  // namespace
