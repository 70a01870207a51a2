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

// The frequency of the strongest spectral peak between lowHz and highHz in
// [from, to): the Hann-windowed spectrum scanned in steps of stepHz, the best
// step refined by a parabola through its neighbours. Other sounds further
// away than the window's main lobe (about 4 / duration Hz) barely move it.
inline double spectralPeakFrequency(std::span<const int16_t> s, size_t from, size_t to, double lowHz, double highHz,
                                    double stepHz = 0.1, double rate = 44100.0) {
  to = std::min(to, s.size());
  if (to <= from + 2 || highHz <= lowHz) return 0.0;
  const size_t n = to - from;
  std::vector<double> windowed(n);
  for (size_t i = 0; i < n; ++i)
    windowed[i] = s[from + i] * (0.5 - 0.5 * std::cos(2 * M_PI * static_cast<double>(i) / static_cast<double>(n - 1)));
  auto power = [&](double hz) {
    const double w = 2 * M_PI * hz / rate, coefficient = 2 * std::cos(w);
    double s1 = 0, s2 = 0;
    for (double x : windowed) {
      const double s0 = x + coefficient * s1 - s2;
      s2 = s1;
      s1 = s0;
    }
    return s1 * s1 + s2 * s2 - coefficient * s1 * s2;
  };
  const auto steps = static_cast<size_t>((highHz - lowHz) / stepHz) + 1;
  std::vector<double> p(steps);
  for (size_t k = 0; k < steps; ++k) p[k] = power(lowHz + static_cast<double>(k) * stepHz);
  const size_t best = static_cast<size_t>(std::max_element(p.begin(), p.end()) - p.begin());
  if (best == 0 || best + 1 == steps) return lowHz + static_cast<double>(best) * stepHz;
  const double a = p[best - 1], b = p[best], c = p[best + 1], denominator = a - 2 * b + c;
  const double shift = denominator == 0 ? 0.0 : 0.5 * (a - c) / denominator;
  return lowHz + (static_cast<double>(best) + shift) * stepHz;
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
