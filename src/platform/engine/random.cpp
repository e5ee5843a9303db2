/*
 * Draws every value from one shared generator, seeded from random_device on first use and reseeded
 * by InitState, so each draw affects the ones after it.
 */
#include "platform/engine/random.h"

#include <random>

namespace {
std::mt19937_64& Engine() {
  static std::mt19937_64 e{std::random_device{}()};
  return e;
}
}  // namespace

float Random::value() {
  // 24 random bits over 2^24 - 1 so that both 0 and 1 are reachable.
  return static_cast<float>(Engine()() >> 40) / static_cast<float>((1u << 24) - 1);
}
float Random::Range(float a, float b) {
  return a + (b - a) * value();
}
int Random::Range(int a, int b) {
  // An empty or reversed range returns a without advancing the generator.
  if (b <= a) return a;
  return a + static_cast<int>(Engine()() % static_cast<uint64_t>(b - a));
}
void Random::InitState(uint64_t seed) {
  Engine().seed(seed);
}
namespace {
bool fixed = false;
}  // namespace
void Random::FixState(uint64_t seed) {
  fixed = true;
  InitState(seed);
}
void Random::InitDefaultState(uint64_t seed) {
  if (!fixed) InitState(seed);
}
