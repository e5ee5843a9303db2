/*
 * Each picture is a function from a pixel position to a colour with straight (not premultiplied)
 * alpha, built mostly from signed distances that are negative inside a shape. PaintSprite picks
 * the function by name and hands it to Draw, which samples it 16 times per pixel. Shapes are
 * joined by taking the smallest distance, and bands of the distance just below zero become
 * outlines. WriteSprites runs PaintSprite over a fixed list and saves each result as a PNG, so a
 * new picture needs both a branch and an entry in that list.
 */
#include "assets/sprites.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace assets {
namespace {

float SdCircle(vec2 p, vec2 c, float r) {
  return glm::length(p - c) - r;
}
// The box is first shrunk by r on each side and the distance then reduced by r, so the rounded
// shape still touches lo and hi. For the panel (1 to 95, r 28) the half size is 47 - 28 = 19. r
// must not exceed half the shorter side, or `half` turns negative.
float SdRoundBox(vec2 p, vec2 lo, vec2 hi, float r) {
  const vec2 c = (lo + hi) * 0.5f, half = (hi - lo) * 0.5f - vec2(r);
  const vec2 q = glm::abs(p - c) - half;
  // The first term is the distance outside the inner box and is zero within it; the second is
  // negative only inside.
  return glm::length(glm::max(q, vec2(0))) + std::min(std::max(q.x, q.y), 0.f) - r;
}
float SdCapsule(vec2 p, vec2 a, vec2 b, float r) {
  const vec2 pa = p - a, ba = b - a;
  // h is the nearest point's position along a-b, held to 0..1 so that the ends come out round. a
  // and b must differ, or this divides by zero.
  const float h = std::clamp(glm::dot(pa, ba) / glm::dot(ba, ba), 0.f, 1.f);
  return glm::length(pa - ba * h) - r;
}
// Signed distance to a closed polygon (negative inside).
float SdPolygon(vec2 p, const std::vector<vec2>& v) {
  // d stays a squared distance until the return, so only one square root is taken.
  float d = glm::dot(p - v[0], p - v[0]);
  float s = 1;
  for (size_t i = 0, j = v.size() - 1; i < v.size(); j = i, ++i) {
    const vec2 e = v[j] - v[i], w = p - v[i];
    const vec2 b = w - e * std::clamp(glm::dot(w, e) / glm::dot(e, e), 0.f, 1.f);
    d = std::min(d, glm::dot(b, b));
    const bool c1 = p.y >= v[i].y, c2 = p.y<v[j].y, c3 = e.x * w.y> e.y * w.x;
    // Each edge that a horizontal ray from p crosses flips the sign, so an odd number of crossings
    // means inside.
    if ((c1 && c2 && c3) || (!c1 && !c2 && !c3)) s = -s;
  }
  return s * std::sqrt(d);
}

// Renders a picture by calling `shade(p)` (pixel coordinates) at 4 x 4 points per pixel and averaging.
Image Draw(int w, int h, const std::function<vec4(vec2)>& shade) {
  Image img(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      vec4 sum(0);
      for (int j = 0; j < 4; ++j)
        for (int i = 0; i < 4; ++i) {
          const vec4 c = shade(vec2(x + (i + 0.5f) / 4, y + (j + 0.5f) / 4));
          // Colours are summed weighted by alpha, so transparent samples do not darken the edges.
          // With 8 opaque white samples and 8 empty ones, the pixel becomes white at alpha 0.5
          // instead of grey.
          sum += vec4(vec3(c) * c.a, c.a);
        }
      sum /= 16.f;
      // Dividing by alpha restores the straight colour; a fully empty pixel has no colour to
      // restore and would divide by zero.
      img.at(x, y) = sum.a > 0 ? vec4(vec3(sum) / sum.a, sum.a) : vec4(0);
    }
  return img;
}

// Fill inside a shape (d < 0) with an outline of width `line` in another colour.
vec4 Outlined(float d, const vec4& fill, const vec4& line, float width) {
  if (d > 0) return vec4(0);
  return d > -width ? line : fill;
}

}  // namespace

Image PaintSprite(const std::string& name) {
  if (name == "ripple")
    return Draw(256, 256, [](vec2 p) {
      const float r = glm::length(p - vec2(128)) / 128.f;
      const float ring =
          std::exp(-std::pow((r - 0.82f) / 0.06f, 2.f)) + 0.45f * std::exp(-std::pow((r - 0.62f) / 0.04f, 2.f));
      return vec4(1, 1, 1, std::min(1.f, ring) * (r < 1 ? 1.f : 0.f));
    });
  if (name == "bubble")
    return Draw(64, 64, [](vec2 p) {
      const float d = SdCircle(p, vec2(32), 29);
      if (d > 0) return vec4(0);
      const float r = glm::length(p - vec2(32)) / 29.f;
      // The sixth power keeps the middle clear: halfway out it adds about 0.013, at the edge 0.85.
      const float rim = std::pow(r, 6.f) * 0.85f;
      const float glint = std::exp(-glm::dot(p - vec2(22, 20), p - vec2(22, 20)) / 30.f);
      return vec4(Mix(Rgb(200, 230, 255), vec3(1), glint), std::min(1.f, 0.12f + rim + glint));
    });
  if (name == "sparkle")
    return Draw(64, 64, [](vec2 p) {
      const vec2 q = glm::abs(p - vec2(32)) / 32.f;
      // Each spike falls off fast across its width (22) and slowly along its length (2.6); the
      // larger of the two wins, which gives a four-pointed star.
      const float star =
          std::max(std::exp(-q.x * 22) * std::exp(-q.y * 2.6f), std::exp(-q.y * 22) * std::exp(-q.x * 2.6f));
      const float glow = std::exp(-glm::dot(q, q) * 10);
      return vec4(Mix(Rgb(255, 240, 180), vec3(1), star), std::min(1.f, star + glow * 0.6f));
    });
  if (name == "panel" || name == "button") {
    const bool button = name == "button";
    return Draw(96, 96, [button](vec2 p) {
      const float d = SdRoundBox(p, vec2(1), vec2(95), 28);
      if (d > 0) return vec4(0);
      const float t = p.y / 96.f;
      const vec3 fill =
          button ? Mix(Rgb(64, 170, 170), Rgb(30, 120, 126), t) : Mix(Rgb(16, 72, 80), Rgb(10, 52, 60), t);
      const vec3 edge = button ? Rgb(150, 230, 226) : Rgb(70, 150, 150);
      const float alpha = button ? 0.96f : 0.8f;
      return d > -2.5f ? vec4(edge, std::min(1.f, alpha + 0.1f)) : vec4(fill, alpha);
    });
  }
  if (name == "coin")
    return Draw(128, 128, [](vec2 p) {
      const float d = SdCircle(p, vec2(64), 60);
      if (d > 0) return vec4(0);
      const vec2 q = (p - vec2(64)) / 60.f;
      // Runs from about 0.995 on the rim towards small x and y to about 0.005 on the opposite
      // side, so the mix stays within its two colours.
      const float shine = 0.5f + 0.5f * (-q.x - q.y) * 0.7f;
      vec3 col = Mix(Rgb(196, 130, 20), Rgb(255, 214, 80), shine);
      if (d > -4)
        col = Rgb(150, 96, 10);
      else if (std::fabs(SdCircle(p, vec2(64), 44)) < 2.5f)
        col = Rgb(170, 110, 14);
      // A "G" for gold in the middle.
      const float ring = std::fabs(SdCircle(p, vec2(64), 22)) - 6;
      // The ring covers radii 16 to 28; this quadrant cut opens it between y 40 and 64, and the
      // bar closes the lower end of the gap.
      const float gap = (p.x > 64 && p.y < 64 && p.y > 40) ? 1.f : 0.f;
      const float bar = SdRoundBox(p, vec2(64, 62), vec2(88, 72), 2);
      if ((ring < 0 && gap == 0) || bar < 0) col = Mix(Rgb(160, 100, 10), Rgb(220, 160, 40), shine);
      return vec4(col, 1);
    });
  if (name == "hand")
    return Draw(128, 128, [](vec2 p) {
      // A pointing hand: raised index finger, folded fingers, thumb across.
      float d = SdCapsule(p, vec2(64, 17), vec2(64, 66), 11);
      d = std::min(d, SdRoundBox(p, vec2(44, 58), vec2(96, 116), 14));
      for (int k = 0; k < 3; ++k)
        d = std::min(d, SdCapsule(p, vec2(74 + k * 0, 70 + k * 14), vec2(96, 70 + k * 14), 8));
      d = std::min(d, SdCapsule(p, vec2(40, 96), vec2(58, 80), 9));
      float lines = 1e9f;
      // The creases lie at y 77 and 91, midway between the finger capsules centred on 70, 84 and
      // 98.
      for (int k = 0; k < 2; ++k) lines = std::min(lines, std::fabs(p.y - (77 + k * 14)) - 0.8f);
      vec4 c = Outlined(d, vec4(Rgb(255, 236, 220), 1), vec4(Rgb(60, 40, 40), 1), 4);
      // Requiring d < -5 keeps the creases clear of the 4-pixel outline.
      if (c.a > 0 && lines < 0 && p.x > 76 && d < -5) c = vec4(Rgb(190, 150, 140), 1);
      return c;
    });
  if (name == "battery")
    return Draw(112, 48, [](vec2 p) {
      // Taking the absolute distance turns the box into a wall 3 pixels thick with an empty
      // middle. The wall reaches x 93.5 and so meets the nub, which starts at 93.
      const float body = std::fabs(SdRoundBox(p, vec2(2, 2), vec2(92, 46), 6)) - 1.5f;
      const float nub = SdRoundBox(p, vec2(93, 14), vec2(104, 34), 3);
      return (body < 0 || nub < 0) ? vec4(1) : vec4(0);
    });
  if (name == "charging")
    return Draw(64, 64, [](vec2 p) {
      const std::vector<vec2> bolt = {{38, 2}, {12, 36}, {30, 36}, {24, 62}, {52, 26}, {34, 26}, {44, 2}};
      const float d = SdPolygon(p, bolt);
      return Outlined(d, vec4(Rgb(255, 226, 70), 1), vec4(Rgb(120, 80, 0), 1), 2.5f);
    });
  // Any name not matched above also ends here, so a misspelt name gives a white square and no
  // error.
  return Image(8, 8, vec4(1));  // "white"
}

bool WriteSprites(const std::string& out) {
  bool ok = true;
  for (const char* name :
       {"ripple", "bubble", "sparkle", "panel", "button", "coin", "hand", "battery", "charging", "white"})
    ok &= PaintSprite(name).WritePng(out + "/sprites/" + name + ".png", 4);
  return ok;
}

}  // namespace assets
