#include "audio/sound_render.h"

#include <algorithm>
#include <cmath>
#include <span>

#include "audio/opl_chip.h"

namespace {

constexpr double kSquareLevel = 9000.0;
// A sound effect is a single voice, quiet next to the chip's full range.
constexpr int kOplEffectGain = 2;
// A few milliseconds of fade keep the cut at the end from clicking.
constexpr size_t kFadeSamples = kSampleRate / 250;

// The integral of a square wave of period 1 (+1 over the first half, -1 over
// the second) from the start of its period to t.
double squareIntegral(double phase) {
  const double t = phase - std::floor(phase);
  return t < 0.5 ? t : 1.0 - t;
}

void fadeOut(std::vector<int16_t>& samples) {
  const size_t n = std::min(samples.size(), kFadeSamples);
  for (size_t i = 0; i < n; ++i) {
    int16_t& s = samples[samples.size() - 1 - i];
    s = static_cast<int16_t>(s * static_cast<double>(i) / static_cast<double>(n));
  }
}

// Timer divisors, one per step, 0 for a silent step.
std::vector<int16_t> renderPcTones(const std::vector<uint64_t>& divisors, StepRate rate) {
  std::vector<int16_t> samples(stepStartSample(divisors.size(), rate), 0);
  double phase = 0.0;  // in periods; kept across tones as the timer keeps running
  for (size_t k = 0; k < divisors.size(); ++k) {
    const size_t from = stepStartSample(k, rate), to = stepStartSample(k + 1, rate);
    if (divisors[k] == 0) {
      phase = 0.0;
      continue;
    }
    const double step = static_cast<double>(kPitClock) / static_cast<double>(divisors[k]) / kSampleRate;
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

// The OPL2 registers of channel 0: operator 0 modulates, operator 3 carries.
enum : uint8_t {
  kTestWaveSelect = 0x01,
  kCsmNoteSelect = 0x08,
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
constexpr uint8_t kKeyOn = 0x20;

// The engine's SDL_AlSetFXInst: the modulator's five registers, then the
// carrier's, then feedback/connection as 0 whatever the instrument says.
void setEffectInstrument(std::vector<OplWrite>& out, const Bytes& instrument) {
  const uint8_t registers[] = {kCharacteristic, kScaleLevel, kAttackDecay, kSustainRelease, kWaveform};
  for (int op = 0; op < 2; ++op)
    for (int i = 0; i < 5; ++i)
      out.push_back({0, static_cast<uint8_t>(registers[i] + op * kCarrier), byteAt(instrument, 2 * i + op)});
  out.push_back({0, kFeedbackConnection, 0});
}

}  // namespace

uint64_t stepStartSample(uint64_t step, StepRate rate) {
  return step * kSampleRate * rate.perUnit / rate.perSecond;
}

std::vector<int16_t> renderPcSpeakerBytes(const Bytes& tones) {
  std::vector<uint64_t> divisors;
  divisors.reserve(tones.size());
  for (unsigned char v : tones) divisors.push_back(v * kByteToneDivisorStep);
  return renderPcTones(divisors, kByteToneRate);
}

std::vector<int16_t> renderPcSpeakerWords(const std::vector<uint16_t>& words) {
  return renderPcTones(std::vector<uint64_t>(words.begin(), words.end()), kWordToneRate);
}

std::vector<uint16_t> pcToneWords(const Bytes& data) {
  std::vector<uint16_t> words;
  for (size_t at = 0; at + 2 <= data.size(); at += 2) {
    const uint16_t w = readU16(data, static_cast<int64_t>(at));
    if (w == kWordToneEndMarker) break;
    words.push_back(w);
  }
  return words;
}

OplWrites adLibSoundWrites(const AdLibSound& sound, AdLibNoteTiming timing) {
  OplWrites out;
  out.perSecond = timing == AdLibNoteTiming::Doubled ? 2 * kAdLibNotesPerSecond : kAdLibNotesPerSecond;
  out.length = sound.notes.size();
  std::vector<OplWrite>& w = out.writes;
  // As the engine's start-up leaves the card: waveform select on, then the
  // sound's own start: key-off, the empty instrument, the sound's instrument.
  w.push_back({0, kTestWaveSelect, 0x20});
  w.push_back({0, kCsmNoteSelect, 0});
  w.push_back({0, kRhythm, 0});
  w.push_back({0, kBlockKeyOn, 0});
  setEffectInstrument(w, Bytes());
  setEffectInstrument(w, sound.instrument);
  const uint8_t block = static_cast<uint8_t>(((sound.octave & 7) << 2) | kKeyOn);
  for (size_t k = 0; k < sound.notes.size(); ++k) {
    const uint8_t note = static_cast<uint8_t>(sound.notes[k]);
    if (note == 0) {
      w.push_back({k, kBlockKeyOn, 0});
    } else {
      w.push_back({k, kFNumberLow, note});
      w.push_back({k, kBlockKeyOn, block});
    }
  }
  return out;
}

std::vector<int16_t> renderAdLibSound(const AdLibSound& sound, AdLibNoteTiming timing) {
  const OplWrites writes = adLibSoundWrites(sound, timing);
  const StepRate rate{writes.perSecond, 1};
  OplChip chip = startOplChip();
  std::vector<int16_t> samples(stepStartSample(writes.length, rate), 0);
  size_t next = 0;
  for (uint64_t k = 0; k < writes.length; ++k) {
    for (; next < writes.writes.size() && writes.writes[next].at <= k; ++next)
      writeOpl(chip, writes.writes[next].reg, writes.writes[next].value);
    const size_t from = stepStartSample(k, rate), to = stepStartSample(k + 1, rate);
    renderOpl(chip, std::span<int16_t>(samples).subspan(from, to - from));
  }
  for (auto& s : samples) s = static_cast<int16_t>(std::clamp(s * kOplEffectGain, -32767, 32767));
  fadeOut(samples);
  return samples;
}
