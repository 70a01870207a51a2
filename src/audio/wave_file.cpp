#include "audio/wave_file.h"

#include "audio/sample_rate.h"

namespace {

constexpr uint16_t kPcmFormat = 1;
constexpr uint16_t kChannels = 1;
constexpr uint16_t kBitsPerSample = 16;
constexpr uint16_t kBlockAlign = kChannels * kBitsPerSample / 8;

}  // namespace

Bytes waveFile(std::span<const int16_t> samples) {
  const uint32_t dataSize = static_cast<uint32_t>(samples.size() * kBlockAlign);
  Bytes out = "RIFF";
  out.reserve(44 + dataSize);
  appendU32(out, 36 + dataSize);
  out += "WAVEfmt ";
  appendU32(out, 16);
  appendU16(out, kPcmFormat);
  appendU16(out, kChannels);
  appendU32(out, kSampleRate);
  appendU32(out, kSampleRate * kBlockAlign);
  appendU16(out, kBlockAlign);
  appendU16(out, kBitsPerSample);
  out += "data";
  appendU32(out, dataSize);
  for (int16_t s : samples) appendU16(out, static_cast<uint16_t>(s));
  return out;
}
