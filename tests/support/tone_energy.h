#pragma once
// ToneEnergy: the power of one frequency in a mono recording (Goertzel), normalised by its length, for
// tests that listen for a clip in what the audio device wrote.
#include <cmath>
#include <vector>

inline double ToneEnergy(const std::vector<float>& s, int rate, double hz) {
  const double w = 2 * M_PI * hz / rate, c = 2 * std::cos(w);
  double s1 = 0, s2 = 0;
  for (float x : s) {
    const double s0 = x + c * s1 - s2;
    s2 = s1;
    s1 = s0;
  }
  return (s1 * s1 + s2 * s2 - c * s1 * s2) / (static_cast<double>(s.size()) * s.size());
}
