#pragma once
// Random: a float from [a, b] with both ends possible; an int from [a, b) that never reaches b.
#include <cstdint>

class Random {
 public:
  static float Range(float minInclusive, float maxInclusive);
  static int Range(int minInclusive, int maxExclusive);
  static float value();  // [0, 1]
  static void InitState(uint64_t seed);
  // A seed the player gave (--seed): later InitDefaultState calls keep it.
  static void FixState(uint64_t seed);
  // A demo's repeatable default, unless the player fixed a seed.
  static void InitDefaultState(uint64_t seed);
};
