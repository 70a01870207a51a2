#include "exchange/recording_import.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <span>

namespace {

// The timer's clock and the divisor step of a tone byte, as the player plays them.
constexpr double kPitHz = static_cast<double>(kPitClock);
constexpr double kByteDivisor = static_cast<double>(kByteToneDivisorStep);
constexpr int kHighestByte = 255;
constexpr int kHighestWord = static_cast<int>(kWordToneEndMarker) - 1;  // FF FF ends a word-form sound

constexpr int kLowestRate = 1000;
constexpr int kHighestRate = 768000;
constexpr double kLowestPitch = 50.0;
// The pitch is searched on the recording brought down to at most this rate
// (where the long lags of low pitches are cheap) and then refined at the
// full rate; high pitches, whose periods span few samples, are looked for
// at the full rate first.
constexpr int kAnalysisRate = 12000;
// A lag whose cumulative mean normalised difference falls below this is a
// period (the absolute threshold of YIN); a step with none is noisy.
constexpr double kPeriodThreshold = 0.2;
// A step is quiet when the deviation of its samples from their mean is below
// this share of the loudest step's, or below the floor (-54 dB of full scale).
constexpr double kQuietShare = 0.05;
constexpr double kQuietFloor = 0.002;
constexpr float kSampleLimit = 1000.0f;  // keeps sums of squares finite

// Sum of a[j] * b[j] over n samples, in eight independent sums so that the
// compiler can keep them in vector registers.
double dotProduct(const float* a, const float* b, int64_t n) {
  float acc[8] = {};
  int64_t j = 0;
  for (; j + 8 <= n; j += 8)
    for (int k = 0; k < 8; ++k) acc[k] += a[j + k] * b[j + k];
  double sum = 0;
  for (const float v : acc) sum += v;
  for (; j < n; ++j) sum += static_cast<double>(a[j]) * b[j];
  return sum;
}

double squaredDifference(const float* a, const float* b, int64_t n) {
  float acc[8] = {};
  int64_t j = 0;
  for (; j + 8 <= n; j += 8)
    for (int k = 0; k < 8; ++k) {
      const float d = a[j + k] - b[j + k];
      acc[k] += d * d;
    }
  double sum = 0;
  for (const float v : acc) sum += v;
  for (; j < n; ++j) {
    const double d = static_cast<double>(a[j]) - b[j];
    sum += d * d;
  }
  return sum;
}

// Every factor-th sample after a windowed-sinc low-pass (Blackman window)
// that keeps what lies below 0.42 of the new rate. The filter is centred, so
// output m lines up with input m * factor.
std::vector<float> decimate(const std::vector<float>& x, int factor) {
  const int half = 14 * factor;
  const int length = 2 * half + 1;
  const double cutoff = 0.42 / factor;
  std::vector<float> taps(static_cast<size_t>(length));
  double total = 0;
  for (int i = 0; i < length; ++i) {
    const double t = i - half;
    const double sinc = t == 0 ? 2 * cutoff : std::sin(2 * std::numbers::pi * cutoff * t) / (std::numbers::pi * t);
    const double phase = 2 * std::numbers::pi * i / (length - 1);
    const double window = 0.42 - 0.5 * std::cos(phase) + 0.08 * std::cos(2 * phase);
    taps[static_cast<size_t>(i)] = static_cast<float>(sinc * window);
    total += sinc * window;
  }
  for (float& t : taps) t = static_cast<float>(t / total);
  const int64_t n = static_cast<int64_t>(x.size());
  std::vector<float> y(static_cast<size_t>((n + factor - 1) / factor));
  for (size_t m = 0; m < y.size(); ++m) {
    const int64_t first = static_cast<int64_t>(m) * factor - half;
    const int64_t from = std::max<int64_t>(first, 0), to = std::min<int64_t>(first + length, n);
    y[m] = static_cast<float>(dotProduct(x.data() + from, taps.data() + (from - first), to - from));
  }
  return y;
}

// The mean squared difference between `width` samples and those `lag`
// later, the pair centred on `centre` as far as the samples allow; negative
// when they are too few to hold the lag with a window of at least
// min(width, lag) samples.
double meanDifference(std::span<const float> s, double centre, int64_t width, int64_t lag) {
  const int64_t n = static_cast<int64_t>(s.size());
  const int64_t used = std::min(width, n - lag);
  if (used < 1 || used < std::min(width, lag)) return -1;
  const int64_t span = used + lag;
  const int64_t start = std::clamp<int64_t>(std::llround(centre - span / 2.0), 0, n - span);
  return squaredDifference(s.data() + start, s.data() + start + lag, used) / static_cast<double>(used);
}

// The fraction of a lag by which a parabola through three neighbouring
// differences puts the minimum beside the middle one.
double parabolaOffset(double before, double at, double after) {
  const double curve = before - 2 * at + after;
  if (!(curve > 0)) return 0;
  return std::clamp((before - after) / (2 * curve), -0.5, 0.5);
}

struct PeriodSearch {
  double lag = 0;   // the period in samples, interpolated; 0 when no lag qualifies
  int lowest = 0;   // the lag of the lowest normalised difference (from 2 on), when asked for
};

// The lowest value of the parabola through three neighbouring values.
double parabolaBottom(double before, double at, double after) {
  const double curve = before - 2 * at + after;
  if (!(curve > 0)) return at;
  return at - (before - after) * (before - after) / (8 * curve);
}

// YIN around `centre`, each lag compared over a window of at least
// `minWidth` samples and at least the lag: the first local minimum (from lag
// 2 on, below maxLag) of the cumulative mean normalised difference whose
// parabola reaches below the threshold. The parabola matters for short
// periods, which fall between two lags that both miss it. Stops computing
// once that minimum is found, unless `wantLowest`.
PeriodSearch searchPeriod(std::span<const float> s, double centre, int64_t minWidth, int maxLag, bool wantLowest) {
  PeriodSearch out;
  std::vector<double> diff(static_cast<size_t>(maxLag) + 1, 0.0), norm(diff.size(), 1.0);
  double running = 0, lowestNorm = 2;
  for (int lag = 1; lag <= maxLag; ++lag) {
    const double d = meanDifference(s, centre, std::max<int64_t>(minWidth, lag), lag);
    if (d < 0) break;
    const size_t l = static_cast<size_t>(lag);
    diff[l] = d;
    running += d;
    norm[l] = running > 0 ? d * lag / running : 1.0;
    if (lag >= 2 && norm[l] < lowestNorm) {
      lowestNorm = norm[l];
      out.lowest = lag;
    }
    if (out.lag > 0 || lag < 3) continue;
    const size_t m = l - 1;
    const bool localMinimum = norm[m] < norm[m - 1] && norm[m] <= norm[l];
    if (localMinimum && parabolaBottom(norm[m - 1], norm[m], norm[l]) < kPeriodThreshold) {
      out.lag = static_cast<double>(m) + parabolaOffset(diff[m - 1], diff[m], diff[l]);
      if (!wantLowest) return out;
    }
  }
  return out;
}

// The period near `guess` (in full-rate samples) at the full rate: the lowest
// mean difference among the lags around it, interpolated.
double refineLag(std::span<const float> x, double centre, int64_t stepLength, double guess, int factor) {
  const int64_t width = std::max<int64_t>(stepLength, static_cast<int64_t>(std::ceil(guess)));
  const int64_t reach = factor / 4 + 1, extra = 2 * static_cast<int64_t>(factor);
  const int64_t middle = std::llround(guess);
  const int64_t first = std::max<int64_t>(1, middle - reach - extra);
  std::vector<double> value(static_cast<size_t>(middle + reach + extra - first + 1), -2.0);
  auto at = [&](int64_t lag) {
    double& v = value[static_cast<size_t>(lag - first)];
    if (v == -2.0) {
      v = meanDifference(x, centre, width, lag);
      if (v < 0) v = HUGE_VAL;
    }
    return v;
  };
  int64_t lo = std::max<int64_t>(first, middle - reach), hi = middle + reach;
  auto lowestIn = [&] {
    int64_t best = lo;
    for (int64_t lag = lo + 1; lag <= hi; ++lag)
      if (at(lag) < at(best)) best = lag;
    return best;
  };
  int64_t best = lowestIn();
  // A minimum at the edge of the range lies beyond it: widen towards it.
  while (best == lo && lo > first) {
    --lo;
    best = lowestIn();
  }
  while (best == hi && hi < middle + reach + extra) {
    ++hi;
    best = lowestIn();
  }
  if (at(best) == HUGE_VAL) return guess;
  if (best == first || best == middle + reach + extra) return static_cast<double>(best);
  return static_cast<double>(best) + parabolaOffset(at(best - 1), at(best), at(best + 1));
}

struct Tone {
  int value = 0;  // byte or word; 0 silent
  bool clamped = false;
};

Tone toneOf(double pitch, ToneForm form) {
  if (!(pitch > 0)) return {};
  const double divisor = form == ToneForm::Byte ? kPitHz / (kByteDivisor * pitch) : kPitHz / pitch;
  const double highest = form == ToneForm::Byte ? kHighestByte : kHighestWord;
  const double v = std::nearbyint(divisor);
  if (v < 1) return {1, true};
  if (v > highest) return {static_cast<int>(highest), true};
  return {static_cast<int>(v), false};
}

double pitchOfTone(int value, ToneForm form) {
  return form == ToneForm::Byte ? kPitHz / (kByteDivisor * value) : kPitHz / value;
}

// A recording ready for the pitch search: its samples (finite, bounded), the
// same brought down by `factor` to the analysis rate, and the sizes in
// samples that follow from the rates.
struct Analysis {
  std::vector<float> full;
  std::vector<float> reduced;  // empty when factor is 1: the full rate is the analysis rate
  int rate = 0;
  double stepRate = 0;
  int factor = 1;
  int longestLag = 0;          // at the analysis rate, for the lowest pitch
  int64_t stepLength = 0;      // at the full rate
  int64_t reducedStepLength = 0;
  int highLags = 0;  // full-rate lags searched before the analysis rate
};

Analysis prepareAnalysis(const std::vector<float>& samples, int rate, double stepRate) {
  Analysis a;
  a.full.resize(samples.size());
  for (size_t i = 0; i < samples.size(); ++i)
    a.full[i] = std::isfinite(samples[i]) ? std::clamp(samples[i], -kSampleLimit, kSampleLimit) : 0.0f;
  a.rate = rate;
  a.stepRate = stepRate;
  a.factor = std::max(1, (rate + kAnalysisRate - 1) / kAnalysisRate);
  if (a.factor > 1) a.reduced = decimate(a.full, a.factor);
  a.longestLag = static_cast<int>(std::ceil(rate / a.factor / kLowestPitch));
  a.stepLength = static_cast<int64_t>(std::ceil(rate / stepRate));
  a.reducedStepLength = static_cast<int64_t>(std::ceil(rate / stepRate / a.factor));
  // Periods up to six analysis samples are searched at the full rate: the
  // analysis rate resolves them too coarsely.
  a.highLags = a.factor > 1 ? 6 * a.factor + 2 : 0;
  return a;
}

int64_t stepStart(const Analysis& a, int64_t k) {
  return std::min<int64_t>(static_cast<int64_t>(a.full.size()),
                           static_cast<int64_t>(std::floor(static_cast<double>(k) * a.rate / a.stepRate)));
}

struct StepPitch {
  double hz = 0;  // 0 when none was found
  bool noisy = false;
  int lowestLag = 0;  // at the analysis rate, for a noisy step
};

// The pitch of a loud step, its samples centred on `centre` (full-rate
// samples into `full`, the run of loud steps it belongs to; `reduced` is the
// same run at the analysis rate, its first sample `shift` full-rate samples
// into `full`).
StepPitch pitchOfStep(const Analysis& a, std::span<const float> full, std::span<const float> reduced, double centre,
                      double shift, bool wantLowest) {
  if (a.highLags > 0) {
    const PeriodSearch high =
        searchPeriod(full, centre, std::max<int64_t>(a.stepLength, 2 * a.highLags), a.highLags, false);
    if (high.lag > 0) return {a.rate / high.lag, false, 0};
  }
  const PeriodSearch found =
      searchPeriod(reduced, (centre - shift) / a.factor, a.reducedStepLength, a.longestLag, wantLowest);
  if (found.lag == 0) return {0, true, found.lowest};
  if (a.factor == 1) return {a.rate / found.lag, false, 0};
  return {a.rate / refineLag(full, centre, a.stepLength, found.lag * a.factor, a.factor), false, 0};
}

// The deviation of each step's samples from their mean.
std::vector<double> stepLevels(const Analysis& a, int64_t steps) {
  std::vector<double> level(static_cast<size_t>(steps));
  int64_t at = 0;
  for (int64_t k = 0; k < steps; ++k) {
    const int64_t begin = at, end = stepStart(a, k + 1);
    double stepSum = 0, stepSquares = 0;
    for (; at < end; ++at) {
      const double v = a.full[static_cast<size_t>(at)];
      stepSum += v;
      stepSquares += v * v;
    }
    if (end <= begin) continue;
    const double count = static_cast<double>(end - begin), mean = stepSum / count;
    level[static_cast<size_t>(k)] = std::sqrt(std::max(0.0, stepSquares / count - mean * mean));
  }
  return level;
}

void appendTone(Bytes& data, int value, ToneForm form) {
  if (form == ToneForm::Byte) {
    appendU8(data, static_cast<uint32_t>(value));
  } else {
    appendU16(data, static_cast<uint32_t>(value));
  }
}

}  // namespace

RecordingOptions recordingOptionsFor(int soundForm) {
  RecordingOptions options;
  if (soundForm == 2) {
    options.stepRate = kSndStepRate;
    options.form = ToneForm::Word;
  }
  return options;
}

ConvertedRecording convertRecording(const std::vector<float>& samples, int rate, const RecordingOptions& options) {
  ConvertedRecording out;
  const bool valid = rate >= kLowestRate && rate <= kHighestRate && options.stepRate >= 1 && options.stepRate <= 1000;
  const int64_t steps =
      valid ? static_cast<int64_t>(std::nearbyint(static_cast<double>(samples.size()) * options.stepRate / rate)) : 0;
  const Analysis a = valid ? prepareAnalysis(samples, rate, options.stepRate) : Analysis{};
  const std::vector<double> level = stepLevels(a, steps);
  const double loudest = level.empty() ? 0.0 : *std::max_element(level.begin(), level.end());
  const double quiet = std::max(kQuietFloor, kQuietShare * loudest);
  const bool wantLowest = options.noisy == NoisySteps::Tone;

  out.pitches.assign(static_cast<size_t>(steps), 0.0f);
  std::vector<Tone> tones(static_cast<size_t>(steps));
  // Each loud step is analysed within the run of loud steps around it, so
  // that the silence before or after a sound does not pull its pitch.
  for (int64_t runStart = 0; runStart < steps;) {
    if (level[static_cast<size_t>(runStart)] < quiet) {
      ++runStart;
      continue;
    }
    int64_t runEnd = runStart;
    while (runEnd < steps && level[static_cast<size_t>(runEnd)] >= quiet) ++runEnd;
    // The run begins at its first sample that stands out by the quiet level
    // from the run's first sample (silence, or a constant offset), and ends
    // after its last that stands out from the run's last: the analysis
    // windows then hold no silence from the edge steps, which would pull a
    // period towards its multiples.
    int64_t from = stepStart(a, runStart), to = stepStart(a, runEnd);
    const float restBefore = a.full[static_cast<size_t>(from)], restAfter = a.full[static_cast<size_t>(to - 1)];
    while (from + 1 < to && std::abs(a.full[static_cast<size_t>(from)] - restBefore) < quiet) ++from;
    while (to - 1 > from && std::abs(a.full[static_cast<size_t>(to - 1)] - restAfter) < quiet) --to;
    const std::span<const float> full =
        std::span<const float>(a.full).subspan(static_cast<size_t>(from), static_cast<size_t>(to - from));
    // The analysis rate's sample m stands for full-rate sample m * factor.
    const int64_t reducedFrom = (from + a.factor - 1) / a.factor, reducedTo = (to + a.factor - 1) / a.factor;
    const std::span<const float> reduced =
        a.factor == 1 ? full
                      : std::span<const float>(a.reduced).subspan(static_cast<size_t>(reducedFrom),
                                                                  static_cast<size_t>(reducedTo - reducedFrom));
    const double shift = static_cast<double>(reducedFrom * a.factor - from);
    for (int64_t k = runStart; k < runEnd; ++k) {
      const double centre = (stepStart(a, k) + stepStart(a, k + 1)) / 2.0 - static_cast<double>(from);
      StepPitch p = pitchOfStep(a, full, reduced, centre, shift, wantLowest);
      if (p.noisy) {
        ++out.summary.noisySteps;
        p.hz = wantLowest && p.lowestLag > 0 ? rate / a.factor / static_cast<double>(p.lowestLag) : 0;
      }
      out.pitches[static_cast<size_t>(k)] = static_cast<float>(p.hz);
      tones[static_cast<size_t>(k)] = toneOf(p.hz, options.form);
    }
    runStart = runEnd;
  }

  out.summary.steps = static_cast<int>(steps);
  for (const Tone& t : tones) {
    appendTone(out.data, t.value, options.form);
    if (t.value == 0) {
      ++out.summary.silentSteps;
      continue;
    }
    if (t.clamped) ++out.summary.clampedSteps;
    const double hz = pitchOfTone(t.value, options.form);
    out.summary.lowestHz = out.summary.lowestHz == 0 ? hz : std::min(out.summary.lowestHz, hz);
    out.summary.highestHz = std::max(out.summary.highestHz, hz);
  }
  appendTone(out.data, options.form == ToneForm::Byte ? 0 : 0xFFFF, options.form);
  return out;
}

std::string describeRecording(const RecordingSummary& s) {
  std::string line = "Recording:" + numberText(s.steps) + " steps,";
  if (s.silentSteps == s.steps) return line + " all silent";
  return line + numberText(s.silentSteps) + " silent, pitch" + numberText(std::lround(s.lowestHz)) + " Hz to" +
         numberText(std::lround(s.highestHz)) + " Hz";
}
