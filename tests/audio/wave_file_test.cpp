#include "audio/wave_file.h"

#include <gtest/gtest.h>

#include <vector>

#include "support/program_run.h"

namespace {

TEST(WaveFile, HeaderAndSamplesByteForByte) {
  const std::vector<int16_t> samples = {1, -2, 32767, -32768};
  const Bytes expected = Bytes("RIFF") + bytesOf({44, 0, 0, 0}) + "WAVE" + "fmt " +
                         bytesOf({16, 0, 0, 0, 1, 0, 1, 0,               // PCM, mono
                                  0x44, 0xAC, 0, 0, 0x88, 0x58, 1, 0,  // 44100 Hz, 88200 bytes/s
                                  2, 0, 16, 0}) +                      // 2-byte frames, 16 bits
                         "data" + bytesOf({8, 0, 0, 0, 0x01, 0x00, 0xFE, 0xFF, 0xFF, 0x7F, 0x00, 0x80});
  EXPECT_EQ(waveFile(samples), expected);
  // No samples: the header alone, sizes 36 and 0.
  const Bytes empty = waveFile({});
  ASSERT_EQ(empty.size(), 44u);
  EXPECT_EQ(empty.substr(0, 8), Bytes("RIFF") + bytesOf({36, 0, 0, 0}));
  EXPECT_EQ(empty.substr(36), Bytes("data") + bytesOf({0, 0, 0, 0}));
}

}  // namespace
