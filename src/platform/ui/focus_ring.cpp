/*
 * Draws a hollow frame along the inside of the element's rect as four untextured quads, mapped to
 * render pixels and added to the draw list.
 */
#include "platform/ui/focus_ring.h"

#include "platform/engine/game_object.h"
#include "platform/engine/transform.h"

void FocusRing::Populate(const UiPaint& paint) {
  RectTransform* rt = gameObject()->rectTransform();
  if (!rt) return;
  const Color c = DrawColor(paint.alpha);
  if (c.a <= 0) return;
  const Rect r = rt->rect();
  // The side bars leave out the corners, so a translucent colour is not laid on twice: a rect 50
  // high with t = 8 has sides 34 high.
  const float t = thickness;
  // Four bars around the rect.
  const Rect bars[4] = {{r.x, r.y, r.width, t},
                        {r.x, r.yMax() - t, r.width, t},
                        {r.x, r.y + t, t, r.height - 2 * t},
                        {r.xMax() - t, r.y + t, t, r.height - 2 * t}};
  for (const Rect& b : bars) {
    // A rect no higher than 2 * t leaves nothing for the sides.
    if (b.width <= 0 || b.height <= 0) continue;
    UiDrawList::Quad q;
    q.color = c;
    q.p[0] = paint.Map({b.x, b.y});
    q.p[1] = paint.Map({b.xMax(), b.y});
    q.p[2] = paint.Map({b.xMax(), b.yMax()});
    q.p[3] = paint.Map({b.x, b.yMax()});
    q.halfSize = {b.width * 0.5f * paint.pixelsPerUnit, b.height * 0.5f * paint.pixelsPerUnit};
    q.shade = UiShade::RoundRect;
    paint.list->AddQuad(q, nullptr, paint.clip);
  }
}
