/*
 * Paints four menu icons and saves them as PNG files. Small distance functions, negative inside,
 * are joined by min and cut by max in Shape, and Draw uses only the sign of the result at the
 * sample points of a pixel. Each point is tested a second time at an offset for the shadow, and
 * the two coverages become one colour with alpha.
 */
#include "assets/menu_icons.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace assets {
namespace {
constexpr int kSize = 128;

float Circle(vec2 p, vec2 c, float r) {
  return glm::length(p - c) - r;
}
// The band reaches w to both sides of r, so r 46 with w 6 fills distances 40 to 52.
float Ring(vec2 p, vec2 c, float r, float w) {
  return std::fabs(Circle(p, c, r)) - w;
}
// The half size is shrunk by r first and r is subtracted again at the end, which rounds the
// corners without growing the box.
float Box(vec2 p, vec2 lo, vec2 hi, float r) {
  const vec2 c = (lo + hi) * 0.5f, half = (hi - lo) * 0.5f - vec2(r);
  const vec2 q = glm::abs(p - c) - half;
  return glm::length(glm::max(q, vec2(0))) + std::min(std::max(q.x, q.y), 0.f) - r;
}
float Segment(vec2 p, vec2 a, vec2 b, float r) {
  const vec2 pa = p - a, ba = b - a;
  const float h = std::clamp(glm::dot(pa, ba) / glm::dot(ba, ba), 0.f, 1.f);
  return glm::length(pa - ba * h) - r;
}

// Each icon is one shape (negative inside) in pixel coordinates, y down.
float Shape(const std::string& name, vec2 p) {
  if (name == "cleanup") {
    // Three bubbles and a four-point sparkle.
    float d = Ring(p, {46, 78}, 26, 5);
    d = std::min(d, Ring(p, {86, 92}, 15, 4.5f));
    d = std::min(d, Ring(p, {80, 50}, 10, 4));
    d = std::min(d, Circle(p, {38, 70}, 5));  // the big bubble's glint
    const vec2 q = glm::abs(p - vec2(96, 26));
    d = std::min(d, std::max(q.x * 0.25f + q.y - 16, q.x + q.y * 0.25f - 16));
    return d;
  }
  if (name == "shop") {
    // A shopping bag with its handle.
    const float bag = std::max(Box(p, {24, 48}, {104, 112}, 10), -Box(p, {34, 58}, {94, 102}, 4));
    const float handle = p.y > 48 ? 1e9f : Ring(p, {64, 48}, 20, 5);
    return std::min({bag, handle, Circle(p, {64, 80}, 7)});
  }
  if (name == "clock") {
    float d = Ring(p, {64, 64}, 46, 6);
    d = std::min(d, Segment(p, {64, 64}, {64, 32}, 5));
    d = std::min(d, Segment(p, {64, 64}, {88, 74}, 5));
    return d;
  }
  // "options": a gear with eight teeth.
  const vec2 q = p - vec2(64);
  const float a = std::atan2(q.y, q.x);
  // The step lifts the outer radius from 38 to 50 eight times per turn. The jump makes this no
  // true distance, but the caller needs just the sign.
  const float tooth = std::cos(a * 8) > 0.15f ? 12.f : 0.f;
  float d = glm::length(q) - (38 + tooth);
  d = std::max(d, -(glm::length(q) - 16));
  return d;
}

Image Draw(const std::string& name) {
  Image img(kSize, kSize);
  for (int y = 0; y < kSize; ++y)
    for (int x = 0; x < kSize; ++x) {
      float cover = 0, shadow = 0;
      for (int j = 0; j < 4; ++j)
        for (int i = 0; i < 4; ++i) {
          const vec2 p(x + (i + 0.5f) / 4, y + (j + 0.5f) / 4);
          cover += Shape(name, p) < 0 ? 1.f : 0.f;
          shadow += Shape(name, p - vec2(3, 4)) < 0 ? 1.f : 0.f;
        }
      cover /= 16.f;
      shadow = shadow / 16.f * 0.35f;
      // White over a soft dark shadow, so the icon reads on the button's teal.
      const float a = cover + shadow * (1 - cover);
      // The mix is divided by alpha to store straight colour: with no cover and full shadow, a is
      // 0.35 and c is the plain shadow tint. Empty pixels avoid a division by zero.
      const vec3 c = a > 0 ? (vec3(1) * cover + Rgb(6, 40, 44) * shadow * (1 - cover)) / a : vec3(0);
      img.at(x, y) = vec4(c, a);
    }
  return img;
}
}  // namespace

Image PaintMenuIcon(const std::string& name) {
  return Draw(name);
}

bool WriteMenuIcons(const std::string& out) {
  bool ok = true;
  for (const char* name : {"cleanup", "shop", "clock", "options"})
    ok &= PaintMenuIcon(name).WritePng(out + "/sprites/icon_" + name + ".png", 4);
  return ok;
}

}  // namespace assets
