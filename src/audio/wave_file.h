// Samples as a standard RIFF WAVE file.
#pragma once
#include <cstdint>
#include <span>

#include "platform/bytes.h"

// PCM, 16-bit, mono, kSampleRate: the 44-byte header (RIFF size, "fmt " chunk
// of 16 bytes, "data" chunk) and the samples little-endian. The sizes are
// 32-bit: fewer than 2^31 samples.
Bytes waveFile(std::span<const int16_t> samples);
