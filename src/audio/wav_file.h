// Standard WAV files in memory, read and written by libsndfile: recordings
// to import, and the 16-bit renderings of sounds. The program's own sound
// wave (its "^^" mark and appended record) is not one of these: it is built
// and read byte by byte in exchange/exchange_formats.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/bytes.h"

// Longest recording read by default: ten minutes at 48000 frames a second.
// A compressed encoding can hold far more frames than its file size suggests.
constexpr int64_t kMaxWavFrames = int64_t{48000} * 60 * 10;

enum class WavError {
  None,
  NotWav,   // not a sound file libsndfile knows, or one in a container other than WAV
  Damaged,  // a WAV whose header, sample encoding or audio libsndfile cannot make sense of
  TooLong,  // more frames than the reader was allowed
};

struct WavRecording {
  WavError error = WavError::None;
  std::string detail;          // libsndfile's own words for the error
  std::vector<float> samples;  // mono: the mean of the channels, full scale at 1.0
  int rate = 0;                // frames per second
  int channels = 0;            // of the file, before the mix-down
};

// Every frame of a standard WAV (WAV, WAVE_FORMAT_EXTENSIBLE or RF64; any
// encoding libsndfile decodes), at most maxFrames of them. Samples that are
// not numbers read as 0. A data chunk cut short gives the frames it holds.
WavRecording readWavFile(const Bytes& file, int64_t maxFrames = kMaxWavFrames);

// Whether readWavFile can open the file: a standard WAV whose header
// libsndfile accepts. The program's own sound wave passes this check too, so
// it is tested for first.
bool isStandardWav(const Bytes& file);

// A 16-bit PCM mono WAV of the samples at `rate` frames a second: the 44-byte
// header (RIFF, a 16-byte "fmt " chunk, "data") and the samples. Empty when
// libsndfile refuses the rate.
Bytes writeWavFile(const std::vector<int16_t>& samples, int rate);
