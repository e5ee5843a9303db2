/*
 * Turns an image's rect, colour and optional sprite into quads on the paint's draw list. Populate
 * fits the rect to the sprite's aspect through DrawRect, then emits one quad, or up to nine when
 * the sprite is sliced. Hit testing works on the full rect instead, so the margins left by
 * preserveAspect still take presses.
 */
#include "platform/ui/image.h"

#include <algorithm>

#include "platform/engine/game_object.h"
#include "platform/ui/sprite.h"

void Image::SetNativeSize() {
  RectTransform* rt = rectTransform();
  if (!sprite || !rt) return;
  rt->sizeDelta = {static_cast<float>(sprite->width()), static_cast<float>(sprite->height())};
  rt->anchorMax = rt->anchorMin;
}

// The side that is too long shrinks and the rest is split evenly: a square sprite in a 200 × 100
// rect draws 100 × 100, moved 50 to the right.
Rect Image::DrawRect() const {
  Rect r = localRect();
  if (preserveAspect && sprite && sprite->width() > 0 && sprite->height() > 0 && r.width > 0 && r.height > 0) {
    const float aspect = static_cast<float>(sprite->width()) / sprite->height();
    if (r.width / r.height > aspect) {
      const float w = r.height * aspect;
      r.x += (r.width - w) * 0.5f;
      r.width = w;
    } else {
      const float h = r.width / aspect;
      r.y += (r.height - h) * 0.5f;
      r.height = h;
    }
  }
  return r;
}

bool Image::HitsLocal(Vector2 local) const {
  const Rect r = localRect();
  if (cornerRadius <= 0) return r.Contains(local);
  UiClip shape{r.x, r.y, r.xMax(), r.yMax(), cornerRadius};
  return shape.Contains(local);
}

void Image::Populate(const UiPaint& paint) {
  const Rect r = DrawRect();
  if (r.width <= 0 || r.height <= 0) return;
  const Color c = DrawColor(paint.alpha);
  if (c.a <= 0) return;
  const float ppu = paint.pixelsPerUnit;
  UiDrawList::Quad q;
  q.color = c;
  if (!sprite || type == Type::Simple) {
    Corners(paint, r, q.p);
    q.uv0 = {0, 1};  // texture rows run top to bottom
    q.uv1 = {1, 0};
    q.halfSize = {r.width * 0.5f * ppu, r.height * 0.5f * ppu};
    // A radius beyond half the shorter side is cut to it, so an oversized value gives a pill
    // shape.
    q.radius = std::min(cornerRadius * ppu, std::min(q.halfSize.x, q.halfSize.y));
    q.shade = !sprite ? UiShade::RoundRect : (cornerRadius > 0 ? UiShade::SpriteRound : UiShade::Sprite);
    paint.list->AddQuad(q, sprite, paint.clip);
    return;
  }
  // Nine slices; borders shrink together when the rect is smaller than both of them.
  const Vector4 b = sprite->border;
  const float sw = static_cast<float>(sprite->width()), sh = static_cast<float>(sprite->height());
  // The floor avoids dividing by zero without borders. With borders of 20 + 20 in a width of 30,
  // fx is 0.75: each border draws 15 wide and the empty middle column is skipped below.
  const float fx = std::min(1.f, r.width / std::max(1e-3f, b.x + b.z));
  const float fy = std::min(1.f, r.height / std::max(1e-3f, b.y + b.w));
  const float xs[4] = {r.x, r.x + b.x * fx, r.xMax() - b.z * fx, r.xMax()};
  const float ys[4] = {r.y, r.y + b.y * fy, r.yMax() - b.w * fy, r.yMax()};
  const float us[4] = {0, b.x / sw, 1 - b.z / sw, 1};
  const float vs[4] = {1, 1 - b.y / sh, b.w / sh, 0};  // texture rows run top to bottom
  q.shade = UiShade::Sprite;
  for (int j = 0; j < 3; ++j) {
    for (int i = 0; i < 3; ++i) {
      if (xs[i + 1] <= xs[i] || ys[j + 1] <= ys[j]) continue;
      Corners(paint, Rect{xs[i], ys[j], xs[i + 1] - xs[i], ys[j + 1] - ys[j]}, q.p);
      q.uv0 = {us[i], vs[j]};
      q.uv1 = {us[i + 1], vs[j + 1]};
      paint.list->AddQuad(q, sprite, paint.clip);
    }
  }
}
