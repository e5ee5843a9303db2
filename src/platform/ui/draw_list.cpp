/*
 * Collects quads for the UI renderer as vertices, indices and batches, with the clip stored in
 * every vertex. AddQuad extends the last batch while shade, sprite and clipping stay the same.
 * UiClip supplies the rounded-rect tests used for masks, hit testing and deciding whether a quad
 * needs clipping at all.
 */
#include "platform/ui/draw_list.h"

#include <algorithm>
#include <cmath>

bool UiClip::Contains(Vector2 p) const {
  if (p.x < x0 || p.x > x1 || p.y < y0 || p.y > y1) return false;
  if (radius <= 0) return true;
  // Distance to the rounded corner's centre when the point lies in a corner square.
  const float r = std::min(radius, std::min(x1 - x0, y1 - y0) * 0.5f);
  // Clamping gives the nearest corner centre, or the point itself away from the corners. With a
  // clip from 0 to 100 and radius 20, (5, 5) is measured from (20, 20): 225 + 225 exceeds 400, so
  // it is outside.
  const float cx = std::clamp(p.x, x0 + r, x1 - r), cy = std::clamp(p.y, y0 + r, y1 - r);
  const float dx = p.x - cx, dy = p.y - cy;
  return dx * dx + dy * dy <= r * r;
}

// Clips that do not overlap give x0 > x1 or y0 > y1, which PaintNode takes as nothing to draw.
UiClip UiClip::Intersect(const UiClip& o) const {
  UiClip c;
  c.x0 = std::max(x0, o.x0);
  c.y0 = std::max(y0, o.y0);
  c.x1 = std::min(x1, o.x1);
  c.y1 = std::min(y1, o.y1);
  // The inner mask's corners are what shows; keeping the larger radius is close enough for nested masks.
  c.radius = std::max(radius, o.radius);
  return c;
}

void UiDrawList::Touch() {
  // The counter is shared by all lists, so two lists do not get the same generation from their
  // changes.
  static uint64_t lastGeneration = 0;
  generation_ = ++lastGeneration;
}

void UiDrawList::Clear() {
  Touch();
  vertices_.clear();
  indices_.clear();
  batches_.clear();
}

namespace {
uint8_t ToByte(float v) {
  return static_cast<uint8_t>(std::lround(std::clamp(v, 0.f, 1.f) * 255.f));
}
}  // namespace

bool UiClip::Covers(const Vector2* p, int n) const {
  // Inside by the corner radius and one more pixel, the clip's coverage is exactly 1 at every pixel centre.
  const float m = std::max(radius, 0.f) + 1.f;
  for (int i = 0; i < n; ++i) {
    if (p[i].x < x0 + m || p[i].x > x1 - m || p[i].y < y0 + m || p[i].y > y1 - m) return false;
  }
  return true;
}

void UiDrawList::AddQuad(const Quad& q, const Sprite* sprite, const UiClip& clip) {
  Touch();
  const bool needsSprite = q.shade == UiShade::Sprite || q.shade == UiShade::SpriteRound;
  // Shades that do not use a sprite record null, so such quads share a batch whatever sprite was
  // passed.
  const Sprite* key = needsSprite ? sprite : nullptr;
  const bool clipped = !clip.Covers(q.p, 4);
  // Only the last batch may grow; joining an earlier one would change the drawing order.
  if (batches_.empty() || batches_.back().shade != q.shade || batches_.back().clipped != clipped ||
      batches_.back().sprite != key) {
    batches_.push_back({key, static_cast<uint32_t>(indices_.size()), 0, q.shade, clipped});
  }
  const auto base = static_cast<uint32_t>(vertices_.size());
  // The corners must run in the same order as q.p, starting at uv0 and going round the quad.
  const Vector2 uv[4] = {{q.uv0.x, q.uv0.y}, {q.uv1.x, q.uv0.y}, {q.uv1.x, q.uv1.y}, {q.uv0.x, q.uv1.y}};
  const Vector2 local[4] = {{-q.halfSize.x, -q.halfSize.y},
                            {q.halfSize.x, -q.halfSize.y},
                            {q.halfSize.x, q.halfSize.y},
                            {-q.halfSize.x, q.halfSize.y}};
  const uint8_t r = ToByte(q.color.r), g = ToByte(q.color.g), b = ToByte(q.color.b), a = ToByte(q.color.a);
  for (int i = 0; i < 4; ++i) {
    vertices_.push_back(UiVertex{q.p[i].x,
                                 q.p[i].y,
                                 uv[i].x,
                                 uv[i].y,
                                 {r, g, b, a},
                                 local[i].x,
                                 local[i].y,
                                 q.halfSize.x,
                                 q.halfSize.y,
                                 q.radius,
                                 static_cast<float>(q.shade),
                                 {clip.x0, clip.y0, clip.x1, clip.y1},
                                 clip.radius});
  }
  // Two triangles share the diagonal from corner 0 to corner 2; the second quad, with base 4, adds
  // 4 5 6 and 4 6 7.
  for (uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u}) indices_.push_back(base + i);
  batches_.back().indexCount += 6;
}
