#pragma once
// Random: a float from [a, b] with both ends possible; an int from [a, b) that never reaches b.
#include <cstdint>

class Random {
 public:
  static float Range(float minInclusive, float maxInclusive);
  static int Range(int minInclusive, int maxExclusive);
  static float value();  // [0, 1]
  static void InitState(uint64_t seed);
};
