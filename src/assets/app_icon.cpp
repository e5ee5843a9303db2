/*
 * Paints the icon procedurally and writes it once per size. Signed distance functions, negative
 * inside a shape, tell Shade which colour a point gets. PaintAppIcon samples Shade on a grid four
 * times finer each way and averages it down to the final pixels.
 */
#include "assets/app_icon.h"

#include <algorithm>
#include <cmath>

namespace assets {
namespace {

// The box is shrunk by r and its distance reduced by r again, which rounds the corners. For p =
// (0.94, 0), half 0.94 and r 0.3, q is (0.3, -0.64) and the result 0.3 + 0 - 0.3 = 0, on the edge.
float SdRoundBox(vec2 p, vec2 half, float r) {
  const vec2 q = glm::abs(p) - half + vec2(r);
  return glm::length(glm::max(q, vec2(0))) + std::min(std::max(q.x, q.y), 0.f) - r;
}
float SdEllipse(vec2 p, vec2 c, vec2 r) {
  // Scaled circle: exact enough for shapes this round.
  const vec2 q = (p - c) / r;
  return (glm::length(q) - 1) * std::min(r.x, r.y);
}
float SdTriangle(vec2 p, vec2 a, vec2 b, vec2 c) {
  auto edge = [&](vec2 u, vec2 v) {
    const vec2 e = v - u, n = glm::normalize(vec2(e.y, -e.x));
    return glm::dot(p - u, n);
  };
  return std::max({edge(a, b), edge(b, c), edge(c, a)});
}

// The icon in unit coordinates (-1..1, y down), as a straight-alpha colour.
vec4 Shade(vec2 p) {
  const float tank = SdRoundBox(p, vec2(0.94f), 0.3f);
  if (tank > 0) return vec4(0);
  const float depth = (p.y + 1) * 0.5f;
  vec3 c = Mix(Rgb(38, 150, 160), Rgb(10, 60, 78), depth);
  // Gravel along the bottom.
  if (p.y > 0.62f + 0.05f * std::sin(p.x * 9)) c = Mix(Rgb(196, 170, 120), Rgb(140, 112, 80), (p.y - 0.62f) * 3);
  // The fish: body, tail, fin and an eye, facing left.
  const float body = SdEllipse(p, vec2(-0.08f, -0.05f), vec2(0.5f, 0.33f));
  const float tail = SdTriangle(p, vec2(0.32f, -0.05f), vec2(0.8f, -0.42f), vec2(0.8f, 0.32f));
  const float fin = SdTriangle(p, vec2(-0.2f, -0.3f), vec2(0.15f, -0.32f), vec2(0.02f, -0.55f));
  const float fish = std::min({body, tail, fin});
  // The blend runs from 0 at x = -0.6 to 1 at x = 0.65; the clamp holds the end colour over the
  // rest of the tail.
  if (fish < 0) c = Mix(Rgb(255, 140, 30), Rgb(230, 70, 20), std::clamp((p.x + 0.6f) * 0.8f, 0.f, 1.f));
  if (SdEllipse(p, vec2(-0.36f, -0.12f), vec2(0.085f)) < 0) c = Rgb(250, 250, 245);
  if (SdEllipse(p, vec2(-0.38f, -0.12f), vec2(0.045f)) < 0) c = Rgb(20, 20, 30);
  // A highlight on the glass.
  if (SdEllipse(p, vec2(-0.6f, -0.62f), vec2(0.16f, 0.07f)) < 0) c = Mix(c, vec3(1), 0.35f);
  return vec4(c, 1);
}

}  // namespace

Image PaintAppIcon(int size) {
  constexpr int kSuper = 4;
  const int n = size * kSuper;
  Image big(n, n);
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) {
      const vec4 s = Shade(vec2((x + 0.5f) / n * 2 - 1, (y + 0.5f) / n * 2 - 1));
      big.at(x, y) = vec4(vec3(s) * s.a, s.a);  // premultiplied while averaging
    }
  Image small = big.Downsample(kSuper);
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      vec4& c = small.at(x, y);
      // Undoes the premultiplying: with half the samples at 0.8 and half clear, 0.4 / 0.5 gives
      // 0.8 again, so edges do not darken. Zero alpha would divide by zero.
      c = c.a > 0 ? vec4(vec3(c) / c.a, c.a) : vec4(0);
    }
  return small;
}

bool WriteAppIcons(const std::string& out) {
  bool ok = true;
  for (int s : kIconSizes) {
    const std::string dim = std::to_string(s) + "x" + std::to_string(s);
    // The &= still evaluates its right side after a failure, so the remaining sizes are written
    // too.
    ok &= PaintAppIcon(s).WritePng(out + "/icons/hicolor/" + dim + "/apps/pondrel.png", 4);
  }
  return ok;
}

}  // namespace assets
