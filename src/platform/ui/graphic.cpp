/*
 * Maps a graphic's local rect to the pixel corners of a quad and supplies the plain rect hit test
 * that subclasses may override.
 */
#include "platform/ui/graphic.h"

#include "platform/engine/game_object.h"

Rect Graphic::localRect() const {
  const RectTransform* rt = rectTransform();
  return rt ? rt->rect() : Rect{};
}

bool Graphic::HitsLocal(Vector2 local) const {
  return localRect().Contains(local);
}

void Graphic::Corners(const UiPaint& paint, const Rect& r, Vector2 out[4]) {
  out[0] = paint.Map({r.x, r.y});
  out[1] = paint.Map({r.xMax(), r.y});
  out[2] = paint.Map({r.xMax(), r.yMax()});
  out[3] = paint.Map({r.x, r.yMax()});
}
