#pragma once
// Building blocks shared by every generator: a seeded random source that gives the same numbers on every
// machine, value noise, and an RGBA float picture that is written as PNG.
#include <cstdint>
#include <glm/glm.hpp>
#include <string>
#include <vector>

namespace assets {

using glm::vec2;
using glm::vec3;
using glm::vec4;

constexpr float kPi = 3.14159265358979323846f;

// SplitMix64: tiny, fast and identical everywhere (std distributions are not specified bit for bit).
class Rng {
 public:
  explicit Rng(uint64_t seed) : state_(seed) {}
  uint64_t Next() {
    uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  // Uniform in [0, 1).
  float Float() { return static_cast<float>(Next() >> 40) / static_cast<float>(1ull << 24); }
  float Range(float a, float b) { return a + (b - a) * Float(); }
  int Int(int lo, int hiExclusive) { return lo + static_cast<int>(Next() % static_cast<uint64_t>(hiExclusive - lo)); }

 private:
  uint64_t state_;
};

// Value noise in [0, 1] on an integer lattice hashed from a seed; Periodic variants wrap every `period`
// lattice cells so that pictures tile.
float Hash01(int x, int y, int z, uint32_t seed);
float ValueNoise2(float x, float y, uint32_t seed, int periodX = 0, int periodY = 0);
float ValueNoise3(float x, float y, float z, uint32_t seed);
float Fbm2(float x, float y, uint32_t seed, int octaves, int periodX = 0, int periodY = 0);
float Fbm3(float x, float y, float z, uint32_t seed, int octaves);

float Smoothstep(float e0, float e1, float x);
vec3 Rgb(int r, int g, int b);  // 0-255 sRGB to 0-1
vec3 Mix(const vec3& a, const vec3& b, float t);

class Image {
 public:
  Image(int w, int h, vec4 fill = vec4(0, 0, 0, 0)) : w_(w), h_(h), px_(static_cast<size_t>(w) * h, fill) {}
  int width() const { return w_; }
  int height() const { return h_; }
  vec4& at(int x, int y) { return px_[static_cast<size_t>(y) * w_ + x]; }
  const vec4& at(int x, int y) const { return px_[static_cast<size_t>(y) * w_ + x]; }
  // Bilinear sample at u, v in [0, 1] (v = 0 is the top row); wraps when `wrap`, else clamps.
  vec4 Sample(float u, float v, bool wrap = false) const;
  // Source-over blend of a colour with coverage a.
  void Blend(int x, int y, const vec3& c, float a);
  // Averages factor x factor blocks (for supersampled rendering).
  Image Downsample(int factor) const;
  // Writes 8-bit PNG with 3 or 4 channels; returns false and leaves no file on failure.
  bool WritePng(const std::string& path, int channels) const;

 private:
  int w_, h_;
  std::vector<vec4> px_;
};

// Creates the folders of a file path.
void EnsureParentDir(const std::string& path);

}  // namespace assets
