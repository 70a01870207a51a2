#include "player/voxtram/sound_render.h"

#include <adplug/emuopl.h>

#include <algorithm>
#include <cmath>

namespace {

constexpr double kSquareLevel = 9000.0;
// One OPL2 voice is quiet next to the chip's full range.
constexpr int kOplGain = 2;
// A few milliseconds of fade keep the cut at the end from clicking.
constexpr int kFadeSamples = kOutputRate / 250;

// The integral of a square wave of period 1 (+1 over the first half, -1 over
// the second) from the start of its period to t.
double squareIntegral(double phase) {
  const double t = phase - std::floor(phase);
  return t < 0.5 ? t : 1.0 - t;
}

void fadeOut(std::vector<int16_t>& samples) {
  const size_t n = std::min<size_t>(samples.size(), kFadeSamples);
  for (size_t i = 0; i < n; ++i) {
    int16_t& s = samples[samples.size() - 1 - i];
    s = static_cast<int16_t>(s * static_cast<double>(i) / static_cast<double>(n));
  }
}

// Where the k-th of `rate` steps a second begins, in output samples.
size_t stepStart(uint64_t k, int rate) { return static_cast<size_t>(k * kOutputRate / static_cast<uint64_t>(rate)); }

// The OPL2 registers of the first channel: operator 0 modulates, operator 3
// carries.
enum : int {
  kWaveSelect = 0x01,
  kCharacteristic = 0x20,
  kScaleLevel = 0x40,
  kAttackDecay = 0x60,
  kSustainRelease = 0x80,
  kFNumberLow = 0xA0,
  kBlockKeyOn = 0xB0,
  kRhythm = 0xBD,
  kFeedbackConnection = 0xC0,
  kWaveform = 0xE0,
  kCarrier = 3,
};

}  // namespace

bool parsePlaySound(const Bytes& file, PlaySound& sound) {
  if (file.size() < 7) return false;
  const uint64_t n = readU32(file, 0);
  sound = PlaySound{};
  if (file.size() == n + 7) {
    sound.tones = file.substr(6, static_cast<size_t>(n));
    return true;
  }
  if (file.size() == n + 24) {
    sound.adLib = true;
    sound.instrument = file.substr(6, 16);
    sound.octave = byteAt(file, 22);
    sound.notes = file.substr(23, static_cast<size_t>(n));
    return true;
  }
  return false;
}

std::vector<int16_t> renderPcSpeaker(const Bytes& tones) {
  std::vector<int16_t> samples(stepStart(tones.size(), kPcTonesPerSecond), 0);
  double phase = 0.0;  // in periods; kept across tones as the timer keeps running
  for (size_t k = 0; k < tones.size(); ++k) {
    const int v = static_cast<uint8_t>(tones[k]);
    const size_t from = stepStart(k, kPcTonesPerSecond), to = stepStart(k + 1, kPcTonesPerSecond);
    if (v == 0) {
      phase = 0.0;
      continue;
    }
    const double step = kPitClock / (60.0 * v) / kOutputRate;
    for (size_t i = from; i < to; ++i) {
      // Each sample is the square wave averaged over its own interval, which
      // keeps the high tones from folding back as noise.
      const double level = (squareIntegral(phase + step) - squareIntegral(phase)) / step;
      samples[i] = static_cast<int16_t>(std::lround(kSquareLevel * level));
      phase += step;
      phase -= std::floor(phase);
    }
  }
  fadeOut(samples);
  return samples;
}

std::vector<int16_t> renderAdLib(const PlaySound& sound) {
  CEmuopl opl(kOutputRate, true, false);
  opl.init();
  opl.write(kWaveSelect, 0x20);
  opl.write(kRhythm, 0);
  opl.write(kFNumberLow, 0);
  opl.write(kBlockKeyOn, 0);
  // The instrument layout: modulator and carrier byte pairs for the
  // characteristic, scale/level, attack/decay, sustain/release and waveform
  // registers, then connection, voice, mode and three unused bytes.
  const Bytes& in = sound.instrument;
  const int registers[] = {kCharacteristic, kScaleLevel, kAttackDecay, kSustainRelease, kWaveform};
  for (int i = 0; i < 5; ++i) {
    opl.write(registers[i], byteAt(in, 2 * i));
    opl.write(registers[i] + kCarrier, byteAt(in, 2 * i + 1));
  }
  // The games write feedback and connection as 0 whatever the instrument says.
  opl.write(kFeedbackConnection, 0);
  const int block = ((sound.octave & 7) << 2) | 0x20;  // with the key-on bit

  std::vector<int16_t> samples(stepStart(sound.notes.size(), kAdLibNotesPerSecond), 0);
  for (size_t k = 0; k < sound.notes.size(); ++k) {
    const int note = static_cast<uint8_t>(sound.notes[k]);
    if (note == 0) {
      opl.write(kBlockKeyOn, 0);
    } else {
      opl.write(kFNumberLow, note);
      opl.write(kBlockKeyOn, block);
    }
    const size_t from = stepStart(k, kAdLibNotesPerSecond), to = stepStart(k + 1, kAdLibNotesPerSecond);
    if (to > from) opl.update(samples.data() + from, static_cast<int>(to - from));
  }
  for (auto& s : samples) s = static_cast<int16_t>(std::clamp(s * kOplGain, -32767, 32767));
  fadeOut(samples);
  return samples;
}

std::vector<int16_t> renderSound(const PlaySound& sound) {
  return sound.adLib ? renderAdLib(sound) : renderPcSpeaker(sound.tones);
}

Bytes waveFile(const std::vector<int16_t>& samples) {
  const uint32_t dataSize = static_cast<uint32_t>(samples.size() * 2);
  Bytes out = "RIFF";
  appendU32(out, 36 + dataSize);
  out += "WAVEfmt ";
  appendU32(out, 16);
  appendU16(out, 1);  // PCM
  appendU16(out, 1);  // mono
  appendU32(out, kOutputRate);
  appendU32(out, kOutputRate * 2);
  appendU16(out, 2);
  appendU16(out, 16);
  out += "data";
  appendU32(out, dataSize);
  for (int16_t s : samples) appendU16(out, static_cast<uint16_t>(s));
  return out;
}
