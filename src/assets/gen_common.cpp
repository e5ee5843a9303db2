/*
 * Supplies the seeded noise, colour helpers and image operations that the painters build on.
 * Hash01 gives one value per lattice point, the ValueNoise functions blend neighbouring values,
 * and the Fbm functions sum octaves of that; the noise keeps no state, so equal arguments give
 * equal results. Image colours carry straight alpha, which Blend and Downsample weight in
 * themselves. The stb_image_write implementation is compiled here, so no other source may define
 * its macro.
 */
#include "assets/gen_common.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

namespace assets {

float Hash01(int x, int y, int z, uint32_t seed) {
  uint32_t h = seed * 0x27d4eb2du;
  h ^= static_cast<uint32_t>(x) * 0x85ebca6bu;
  h = (h << 13) | (h >> 19);
  h ^= static_cast<uint32_t>(y) * 0xc2b2ae35u;
  h = (h << 11) | (h >> 21);
  h ^= static_cast<uint32_t>(z) * 0x165667b1u;
  h ^= h >> 16;
  h *= 0x7feb352du;
  h ^= h >> 15;
  h *= 0x846ca68bu;
  h ^= h >> 16;
  // The top 24 bits fit a float exactly, so the result stays below 1.
  return static_cast<float>(h >> 8) / static_cast<float>(1u << 24);
}

static float Fade(float t) {
  return t * t * (3 - 2 * t);
}
static int Wrap(int i, int period) {
  // The second modulo handles negatives: -1 with period 4 gives 3. A period of 0 or less means no
  // tiling.
  return period > 0 ? ((i % period) + period) % period : i;
}

float ValueNoise2(float x, float y, uint32_t seed, int px, int py) {
  // Unlike a plain cast, floor rounds down below zero: -0.3 gives cell -1 and fraction 0.7, so the
  // noise stays continuous there.
  const int x0 = static_cast<int>(std::floor(x)), y0 = static_cast<int>(std::floor(y));
  const float fx = Fade(x - x0), fy = Fade(y - y0);
  auto h = [&](int i, int j) { return Hash01(Wrap(i, px), Wrap(j, py), 0, seed); };
  const float a = h(x0, y0) + (h(x0 + 1, y0) - h(x0, y0)) * fx;
  const float b = h(x0, y0 + 1) + (h(x0 + 1, y0 + 1) - h(x0, y0 + 1)) * fx;
  return a + (b - a) * fy;
}

float ValueNoise3(float x, float y, float z, uint32_t seed) {
  const int x0 = static_cast<int>(std::floor(x)), y0 = static_cast<int>(std::floor(y)),
            z0 = static_cast<int>(std::floor(z));
  const float fx = Fade(x - x0), fy = Fade(y - y0), fz = Fade(z - z0);
  float c[2];
  for (int k = 0; k < 2; ++k) {
    const float a =
        Hash01(x0, y0, z0 + k, seed) + (Hash01(x0 + 1, y0, z0 + k, seed) - Hash01(x0, y0, z0 + k, seed)) * fx;
    const float b = Hash01(x0, y0 + 1, z0 + k, seed) +
                    (Hash01(x0 + 1, y0 + 1, z0 + k, seed) - Hash01(x0, y0 + 1, z0 + k, seed)) * fx;
    c[k] = a + (b - a) * fy;
  }
  return c[0] + (c[1] - c[0]) * fz;
}

float Fbm2(float x, float y, uint32_t seed, int octaves, int px, int py) {
  float sum = 0, amp = 0.5f, norm = 0;
  for (int o = 0; o < octaves; ++o) {
    sum += amp * ValueNoise2(x, y, seed + 101u * o, px, py);
    norm += amp;
    x *= 2;
    y *= 2;
    // Periods double with the frequency, so a tiling pattern still tiles in the finer octaves.
    px *= 2;
    py *= 2;
    amp *= 0.5f;
  }
  // Dividing by the summed amplitudes keeps the range at 0-1; four octaves add up to 0.9375. At
  // least one octave is needed, or this is 0 / 0.
  return sum / norm;
}

float Fbm3(float x, float y, float z, uint32_t seed, int octaves) {
  float sum = 0, amp = 0.5f, norm = 0;
  for (int o = 0; o < octaves; ++o) {
    sum += amp * ValueNoise3(x, y, z, seed + 101u * o);
    norm += amp;
    x *= 2;
    y *= 2;
    z *= 2;
    amp *= 0.5f;
  }
  return sum / norm;
}

float Smoothstep(float e0, float e1, float x) {
  // The two edges must differ, as their distance is the divisor.
  const float t = std::clamp((x - e0) / (e1 - e0), 0.f, 1.f);
  return t * t * (3 - 2 * t);
}

vec3 Rgb(int r, int g, int b) {
  return vec3(r, g, b) / 255.f;
}
vec3 Mix(const vec3& a, const vec3& b, float t) {
  return a + (b - a) * t;
}

vec4 Image::Sample(float u, float v, bool wrap) const {
  // Texel centres lie at half steps, so u = 0 falls between column -1 and column 0: wrapping
  // blends in the last column, clamping repeats the first.
  float x = u * w_ - 0.5f, y = v * h_ - 0.5f;
  const int x0 = static_cast<int>(std::floor(x)), y0 = static_cast<int>(std::floor(y));
  const float fx = x - x0, fy = y - y0;
  auto get = [&](int i, int j) -> const vec4& {
    if (wrap) {
      i = ((i % w_) + w_) % w_;
      j = ((j % h_) + h_) % h_;
    } else {
      i = std::clamp(i, 0, w_ - 1);
      j = std::clamp(j, 0, h_ - 1);
    }
    return at(i, j);
  };
  const vec4 a = get(x0, y0) + (get(x0 + 1, y0) - get(x0, y0)) * fx;
  const vec4 b = get(x0, y0 + 1) + (get(x0 + 1, y0 + 1) - get(x0, y0 + 1)) * fx;
  return a + (b - a) * fy;
}

void Image::Blend(int x, int y, const vec3& c, float a) {
  if (x < 0 || y < 0 || x >= w_ || y >= h_ || a <= 0) return;
  a = std::min(a, 1.f);
  vec4& d = at(x, y);
  // With a and d.a both 0.5, outA is 0.75 and the new colour counts for two thirds of the result.
  const float outA = a + d.a * (1 - a);
  if (outA <= 0) return;
  const vec3 rgb = (c * a + vec3(d) * d.a * (1 - a)) / outA;
  d = vec4(rgb, outA);
}

Image Image::Downsample(int f) const {
  // Leftover rows and columns are dropped: width 10 with f = 4 gives 2.
  Image out(w_ / f, h_ / f);
  for (int y = 0; y < out.h_; ++y)
    for (int x = 0; x < out.w_; ++x) {
      // Average premultiplied colour so transparent pixels do not darken the edges.
      vec4 sum(0);
      for (int j = 0; j < f; ++j)
        for (int i = 0; i < f; ++i) {
          const vec4& p = at(x * f + i, y * f + j);
          sum += vec4(vec3(p) * p.a, p.a);
        }
      // One opaque texel among three clear ones gives alpha 0.25 and keeps its full colour.
      sum /= static_cast<float>(f * f);
      out.at(x, y) = sum.a > 0 ? vec4(vec3(sum) / sum.a, sum.a) : vec4(0);
    }
  return out;
}

bool Image::WritePng(const std::string& path, int channels) const {
  EnsureParentDir(path);
  std::vector<unsigned char> bytes(static_cast<size_t>(w_) * h_ * channels);
  // A texel has four components, so channels may be at most 4.
  for (size_t i = 0; i < px_.size(); ++i)
    for (int c = 0; c < channels; ++c)
      bytes[i * channels + c] = static_cast<unsigned char>(std::lround(std::clamp(px_[i][c], 0.f, 1.f) * 255.f));
  if (!stbi_write_png(path.c_str(), w_, h_, channels, bytes.data(), w_ * channels)) {
    std::fprintf(stderr, "pondrel_assetgen: cannot write %s\n", path.c_str());
    // Clears away a partly written file, so that a failed write leaves nothing that looks
    // finished.
    std::filesystem::remove(path);
    return false;
  }
  return true;
}

void EnsureParentDir(const std::string& path) {
  const auto parent = std::filesystem::path(path).parent_path();
  if (!parent.empty()) std::filesystem::create_directories(parent);
}

}  // namespace assets
