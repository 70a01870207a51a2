// Measurements taken from rendered samples: pitch without an FFT, loudness.
#pragma once
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <span>
#include <vector>

// The frequency of samples [from, to) from their upward zero crossings, each
// placed between its two samples by linear interpolation; 0 with fewer than
// two crossings.
inline double crossingFrequency(std::span<const int16_t> s, size_t from, size_t to, double rate = 44100.0) {
  to = std::min(to, s.size());
  double first = -1, last = -1;
  int crossings = 0;
  for (size_t i = from + 1; i < to; ++i)
    if (s[i - 1] < 0 && s[i] >= 0) {
      const double at = static_cast<double>(i - 1) + static_cast<double>(-s[i - 1]) / (s[i] - s[i - 1]);
      if (first < 0) first = at;
      last = at;
      ++crossings;
    }
  return crossings < 2 ? 0.0 : (crossings - 1) / (last - first) * rate;
}

// The fundamental of a periodic (not necessarily sine-like) signal in
// [from, to), searched between minHz and maxHz: the lag of the strongest
// autocorrelation, refined by a parabola through its neighbours.
inline double autocorrelationFrequency(std::span<const int16_t> s, size_t from, size_t to, double minHz,
                                       double maxHz, double rate = 44100.0) {
  const size_t minLag = static_cast<size_t>(rate / maxHz), maxLag = static_cast<size_t>(rate / minHz) + 1;
  if (to > s.size() || to < from + 2 * maxLag) return 0.0;
  const size_t n = to - from - maxLag;
  auto correlation = [&](size_t lag) {
    double sum = 0;
    for (size_t i = 0; i < n; ++i) sum += static_cast<double>(s[from + i]) * s[from + i + lag];
    return sum;
  };
  std::vector<double> r(maxLag + 2, 0.0);
  for (size_t lag = minLag - 1; lag <= maxLag + 1; ++lag) r[lag] = correlation(lag);
  size_t best = minLag;
  for (size_t lag = minLag; lag <= maxLag; ++lag)
    if (r[lag] > r[best]) best = lag;
  const double a = r[best - 1], b = r[best], c = r[best + 1];
  const double denominator = a - 2 * b + c;
  const double shift = denominator == 0 ? 0.0 : 0.5 * (a - c) / denominator;
  return rate / (static_cast<double>(best) + shift);
}

inline double rmsLevel(std::span<const int16_t> s, size_t from, size_t to) {
  to = std::min(to, s.size());
  if (to <= from) return 0.0;
  double sum = 0;
  for (size_t i = from; i < to; ++i) sum += static_cast<double>(s[i]) * s[i];
  return std::sqrt(sum / static_cast<double>(to - from));
}

inline int peakLevel(std::span<const int16_t> s, size_t from, size_t to) {
  int peak = 0;
  for (size_t i = from; i < std::min(to, s.size()); ++i) peak = std::max(peak, std::abs(static_cast<int>(s[i])));
  return peak;
}

// The distances between successive sign changes (zero samples belong to the
// side they follow), in samples.
inline std::vector<size_t> halfPeriods(std::span<const int16_t> s, size_t from, size_t to) {
  std::vector<size_t> out;
  int sign = 0;
  size_t lastChange = 0;
  bool seen = false;
  for (size_t i = from; i < std::min(to, s.size()); ++i) {
    const int now = s[i] > 0 ? 1 : s[i] < 0 ? -1 : 0;
    if (now == 0) continue;
    if (sign != 0 && now != sign) {
      if (seen) out.push_back(i - lastChange);
      lastChange = i;
      seen = true;
    }
    sign = now;
  }
  return out;
}
