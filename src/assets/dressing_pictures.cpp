/*
 * Paints the tank's backgrounds and floor textures pixel by pixel from hashes and layered noise,
 * so an index gives the same picture each time. PaintBackground lays a vertical gradient for the
 * index, adds rays, glow, dust or stars, then shades the result with cloud noise. PaintSubstrate
 * passes fixed seeds and palettes to Pebbles or Sand, or paints a plain grey floor. Worley finds
 * the nearest cell points and serves both the pebbles and the stars of the night sky. No state is
 * kept between pixels or calls.
 */
#include "assets/dressing.h"

#include <algorithm>
#include <cmath>

#include "assets/raster.h"

namespace assets {
namespace {

// Soft shafts of light from the surface, slanting a little, for the water backgrounds.
float LightRays(float x, float y, uint32_t seed) {
  // The noise is read along slant alone, with a fixed second coordinate, so its value stays
  // constant along a slanted line and shows as streaks. A ray at x = 0.5 on the top edge has moved
  // to x = 0.32 at y = 1.
  const float slant = x + y * 0.18f;
  const float rays = Fbm2(slant * 9.f, 0.5f, seed, 3);
  // Noise below 0.5 gives no ray at all, and the second factor fades the rays out completely by y
  // = 0.85.
  return Smoothstep(0.5f, 0.8f, rays) * (1 - Smoothstep(0.0f, 0.85f, y));
}

vec3 Gradient(const vec3& top, const vec3& bottom, float y) {
  return Mix(top, bottom, Smoothstep(0.f, 1.f, y));
}

// Distances are in units of one grid cell, not of the picture. An id is row * n + column of the
// wrapped cell, so it can seed per-cell hashes that agree across the tile's edges.
struct Cells {
  float f1, f2;
  int id, id2;
  vec2 offset;  // from the nearest cell point, in the pebble's own axes
};

// Periodic Worley cells on a grid of n x n cells over the unit square (for pebbles).
Cells Worley(float x, float y, int n, uint32_t seed) {
  const float gx = x * n, gy = y * n;
  const int cx = static_cast<int>(std::floor(gx)), cy = static_cast<int>(std::floor(gy));
  Cells c{1e9f, 1e9f, 0, 0, vec2(0)};
  // The search covers 5 x 5 cells because the points are jittered and the distance is stretched,
  // so the nearest point need not lie in an adjacent cell.
  for (int j = -2; j <= 2; ++j)
    for (int i = -2; i <= 2; ++i) {
      // The remainder of a negative number is negative in C++, hence the second wrap: with n = 28,
      // cell -1 gives -1, then 27. Only the hashes use the wrapped index; the position below keeps
      // the unwrapped one, so a pebble cut by the left edge continues on the right.
      const int ix = ((cx + i) % n + n) % n, iy = ((cy + j) % n + n) % n;
      const float px = cx + i + 0.1f + 0.8f * Hash01(ix, iy, 1, seed),
                  py = cy + j + 0.1f + 0.8f * Hash01(ix, iy, 2, seed);
      // Pebbles are a little elongated and turned at random.
      const float ang = Hash01(ix, iy, 3, seed) * kPi;
      const float dx = gx - px, dy = gy - py;
      const float rx = dx * std::cos(ang) + dy * std::sin(ang), ry = -dx * std::sin(ang) + dy * std::cos(ang);
      // The unequal factors make a pebble reach about 1.15 along its own long axis for every 0.88
      // across it.
      const float d = std::sqrt(rx * rx * 0.75f + ry * ry * 1.3f);
      // The old nearest point must move to second place before it is overwritten, or f2 and id2
      // would lose it.
      if (d < c.f1) {
        c.f2 = c.f1;
        c.id2 = c.id;
        c.f1 = d;
        c.id = iy * n + ix;
        // The offset stays in the grid's axes; only the distance uses the turned ones. Normals
        // built from it therefore face one common light, however a pebble is turned.
        c.offset = vec2(dx, dy);
      } else if (d < c.f2) {
        c.f2 = d;
        c.id2 = iy * n + ix;
      }
    }
  return c;
}

Image Pebbles(int cellsAcross, uint32_t seed, const std::vector<vec3>& palette, const std::vector<float>& weights,
              const vec3& grout) {
  Image img(kSubstrateSize, kSubstrateSize, vec4(1));
  float total = 0;
  for (float w : weights) total += w;
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x) {
      const float u = (x + 0.5f) / img.width(), v = (y + 0.5f) / img.height();
      const Cells c = Worley(u, v, cellsAcross, seed);
      // Pick a colour by weight, and vary it per pebble.
      auto colourOf = [&](int id) {
        // With weights 5, 3, 1.5 and 0.6 the total is 10.1. A hash of 0.6 gives 6.06, which passes
        // the first weight, leaves 1.06 and stops at the second colour. The test on k keeps the
        // last colour if rounding leaves a remainder. Palette and weights must have the same
        // length.
        float pick = Hash01(id, 7, 0, seed) * total;
        size_t k = 0;
        while (k + 1 < palette.size() && pick > weights[k]) pick -= weights[k++];
        return palette[k] * (0.8f + 0.4f * Hash01(id, 8, 0, seed));
      };
      // Each pebble is a rounded dome inside its cell; the gaps show darker stones lying deeper.
      const float radius = 0.42f + 0.12f * Hash01(c.id, 4, 0, seed);
      // Zero on the border between two cells, where both points are equally near, and growing
      // towards the pebble's middle.
      const float edge = c.f2 - c.f1;
      const float inside = std::min(c.f1 / radius, 1.f);
      // Height of a unit dome: 1 at the centre, 0 from the radius outwards. The small constant
      // added to it in the normal keeps the rim from facing fully sideways.
      const float h = std::sqrt(std::max(0.f, 1 - inside * inside));
      const vec3 normal = glm::normalize(vec3(c.offset / radius * 0.8f, h + 0.15f));
      const float light = std::max(0.f, glm::dot(normal, glm::normalize(vec3(-0.5f, -0.6f, 0.65f))));
      const float grain = 0.9f + 0.2f * Fbm2(u * 160, v * 160, seed + 5, 2, 160, 160);
      vec3 col = colourOf(c.id) * (0.35f + 0.85f * light) * grain;
      col += vec3(0.18f) * std::pow(std::max(0.f, glm::dot(normal, glm::normalize(vec3(-0.3f, -0.4f, 1.f)))), 24.f) *
             Hash01(c.id, 9, 0, seed);
      // The first factor has its edges reversed, so it falls from 1 to 0 as the distance goes from
      // 0.9 to 1.0 radius. The second opens a gap where neighbouring pebbles would otherwise
      // touch.
      const float cover = Smoothstep(1.0f, 0.9f, c.f1 / radius) * Smoothstep(0.0f, 0.06f, edge);
      const vec3 deep = Mix(grout, colourOf(c.id2) * 0.35f, 0.5f);
      col = Mix(deep, col, cover);
      img.at(x, y) = vec4(glm::clamp(col, vec3(0), vec3(1)), 1);
    }
  return img;
}

Image Sand(uint32_t seed, const vec3& base, const vec3& dark, const vec3& light) {
  Image img(kSubstrateSize, kSubstrateSize, vec4(1));
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x) {
      const float u = (x + 0.5f) / img.width(), v = (y + 0.5f) / img.height();
      const float ripple = Fbm2(u * 6, v * 6, seed, 3, 6, 6);
      const float grain = Hash01(x, y, 0, seed);
      const float fine = Fbm2(u * 128, v * 128, seed + 1, 2, 128, 128);
      vec3 col = Mix(dark, base, 0.4f + 0.6f * ripple);
      // One hash drives both speckles: values above 0.8 turn light and values below 0.1 turn dark,
      // so no pixel gets both.
      col = Mix(col, light, Smoothstep(0.8f, 1.f, grain) * 0.7f);
      col = Mix(col, dark * 0.8f, Smoothstep(0.9f, 1.f, 1 - grain) * 0.5f);
      col *= 0.92f + 0.16f * fine;
      img.at(x, y) = vec4(glm::clamp(col, vec3(0), vec3(1)), 1);
    }
  return img;
}

}  // namespace

Image PaintBackground(int bg) {
  Image img(kBackgroundWidth, kBackgroundHeight, vec4(1));
  // Steps of 17 keep the derived seeds, up to seed + 3, from meeting those of the next background.
  const uint32_t seed = 3000u + bg * 17u;
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x) {
      const float u = (x + 0.5f) / img.width(), v = (y + 0.5f) / img.height();
      // The picture is twice as high as wide, so v is scaled twice as much; a noise unit is then
      // about 171 pixels both ways.
      const float cloud = Fbm2(u * 3, v * 6, seed, 5);
      const float rays = LightRays(u, v, seed + 1);
      vec3 col;
      switch (bg) {
        case 0: col = Gradient(Rgb(86, 170, 224), Rgb(14, 44, 110), v) + vec3(0.14f, 0.18f, 0.2f) * rays; break;
        case 1: col = Gradient(Rgb(250, 224, 120), Rgb(170, 112, 20), v) + vec3(0.16f, 0.14f, 0.06f) * rays; break;
        case 2: {
          col = Gradient(Rgb(140, 210, 130), Rgb(20, 80, 40), v) + vec3(0.12f, 0.16f, 0.08f) * rays;
          // Distant weed beds at the bottom.
          const float weeds = Fbm2(u * 18, v * 2, seed + 2, 4);
          // The noise makes the upper edge of the weeds uneven: at 0.5 they begin at v = 0.4 and
          // reach full strength at v = 0.6.
          col = Mix(col, Rgb(16, 60, 26), Smoothstep(0.55f, 0.75f, v + weeds * 0.3f) * 0.7f);
          break;
        }
        case 3: col = Gradient(Rgb(240, 120, 110), Rgb(110, 20, 30), v) + vec3(0.14f, 0.08f, 0.08f) * rays; break;
        case 4: col = Gradient(Rgb(250, 250, 248), Rgb(196, 200, 206), v) + vec3(0.03f) * rays; break;
        case 5: {
          // Black above, a deep blue glow rising from below.
          col = Gradient(Rgb(2, 3, 8), Rgb(14, 40, 120), Smoothstep(0.25f, 1.f, v));
          // A bell curve across the width, 1 in the middle and about 0.29 at the sides.
          col += Rgb(20, 60, 140) * std::exp(-std::pow((u - 0.5f) / 0.45f, 2.f)) * Smoothstep(0.5f, 1.f, v) * 0.5f;
          break;
        }
        case 6: {
          col = Gradient(Rgb(4, 3, 2), Rgb(120, 80, 20), Smoothstep(0.3f, 1.f, v));
          col += Rgb(200, 150, 50) * std::exp(-std::pow((u - 0.5f) / 0.5f, 2.f)) * Smoothstep(0.6f, 1.f, v) * 0.4f;
          // Gold dust.
          const float dust = Hash01(x, y, 5, seed);
          // Only hashes above 0.9985 light a pixel, and the last factor makes the dust brighter
          // further down.
          col += Rgb(255, 210, 110) * Smoothstep(0.9985f, 1.f, dust) * (0.4f + v);
          break;
        }
        default: {
          // Night sky: deep violet-blue, a faint milky band and stars of several sizes.
          col = Gradient(Rgb(8, 8, 30), Rgb(36, 26, 74), v);
          const float band = std::exp(-std::pow((u - v * 0.6f - 0.2f) / 0.18f, 2.f));
          col += Rgb(60, 50, 110) * band * (0.4f + 0.6f * cloud) * 0.6f;
          // Doubling v keeps the cells square. The grid wraps after 48 cells, so the lower half
          // repeats the star positions of the upper half.
          const Cells c = Worley(u, v * 2, 48, seed + 3);
          const float bright = Hash01(c.id, 1, 1, seed);
          // Cells at or below 0.55 stay dark. The others get a radius of 0.0675 to 0.09 cell,
          // under one pixel at about 10.7 pixels a cell.
          const float star = (1 - Smoothstep(0.0f, 0.04f + 0.05f * bright, c.f1)) * (bright > 0.55f ? 1.f : 0.f);
          col += vec3(0.95f, 0.95f, 1.f) * star * (0.5f + bright);
          break;
        }
      }
      col *= 0.96f + 0.08f * cloud;
      img.at(x, y) = vec4(glm::clamp(col, vec3(0), vec3(1)), 1);
    }
  return img;
}

Image PaintSubstrate(int s) {
  switch (s) {
    case 1:  // black gravel: dark river pebbles with a few grey and brown ones
      return Pebbles(28, 41, {Rgb(40, 40, 42), Rgb(70, 68, 66), Rgb(96, 80, 64), Rgb(140, 136, 130)},
                     {5, 3, 1.5f, 0.6f}, Rgb(12, 12, 12));
    case 2: return Sand(42, Rgb(196, 168, 122), Rgb(150, 120, 84), Rgb(236, 220, 190));  // sand
    case 3:                                                                              // colourful gravel
      return Pebbles(24, 43,
                     {Rgb(200, 60, 50), Rgb(230, 190, 60), Rgb(70, 150, 80), Rgb(60, 110, 190), Rgb(230, 230, 226),
                      Rgb(40, 40, 44), Rgb(220, 130, 60)},
                     {1, 1, 1, 1, 1.2f, 0.8f, 0.8f}, Rgb(30, 26, 22));
    case 4: return Sand(44, Rgb(236, 234, 228), Rgb(200, 198, 194), Rgb(255, 255, 252));  // white sand
    // Takes 0, the bare floor, and any number without a case of its own.
    default: {
      Image img(kSubstrateSize, kSubstrateSize, vec4(1));
      for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
          const float n = Fbm2((x + 0.5f) / kSubstrateSize * 8, (y + 0.5f) / kSubstrateSize * 8, 45, 3, 8, 8);
          img.at(x, y) = vec4(Rgb(40, 44, 48) * (0.85f + 0.3f * n), 1);
        }
      return img;
    }
  }
}

}  // namespace assets
