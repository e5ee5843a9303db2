/*
 * Scrolls by writing the content's anchoredPosition.y, which rests between 0 at the top and
 * scrollRange() at the bottom. While a drag lasts, OnDrag sets the position from the pointer and
 * LateUpdate only measures the speed. After the release LateUpdate either springs the content back
 * into range or lets it coast on that speed. The wheel and the direct setters clear velocity_, so
 * old inertia cannot carry the content away from where they put it.
 */
#include "platform/ui/scroll_rect.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/game_object.h"
#include "platform/engine/time.h"
#include "platform/ui/canvas.h"

// References set beforehand are kept. Without a viewport the object's own rect stands in for it;
// without content the range is 0 and setting the position does nothing.
void ScrollRect::Awake() {
  if (!viewport) {
    if (GameObject* v = gameObject()->FindChild("Viewport")) viewport = v->rectTransform();
  }
  if (!content) {
    if (GameObject* c = gameObject()->FindChild("Viewport/Content")) content = c->rectTransform();
  }
}

RectTransform* ScrollRect::Content() const {
  return content.Get();
}

float ScrollRect::scrollRange() const {
  RectTransform* c = Content();
  RectTransform* v = viewport ? viewport.Get() : rectTransform();
  if (!c || !v) return 0;
  // The content's own scale counts: 1000 units at scale 0.8 in a viewport of 600 leave 200 to
  // scroll.
  return std::max(0.f, c->rect().height * c->localScale.y - v->rect().height);
}

float ScrollRect::contentY() const {
  return Content() ? Content()->anchoredPosition.y : 0;
}
void ScrollRect::SetContentY(float y) {
  if (RectTransform* c = Content()) c->anchoredPosition.y = y;
}

float ScrollRect::verticalNormalizedPosition() const {
  const float range = scrollRange();
  // Content that fits reports the top, which also avoids dividing by zero.
  return range <= 0 ? 1.f : 1.f - Mathf::Clamp01(contentY() / range);
}

void ScrollRect::SetVerticalNormalizedPosition(float v) {
  // Position and normalized value run opposite ways: 0.25 with a range of 400 puts the content at
  // 300.
  SetContentY((1.f - Mathf::Clamp01(v)) * scrollRange());
  velocity_ = 0;
}

void ScrollRect::ScrollIntoView(const RectTransform& element) {
  const RectTransform* v = viewport ? viewport.Get() : rectTransform();
  if (!v || !Content() || !element.laidOut()) return;
  auto canvasY = [](const RectTransform& rt, float localY) { return (rt.canvasMatrix() * Vector3(0, localY, 1)).y; };
  const Rect vr = v->rect(), er = element.rect();
  // The element and the viewport have different parents, so their edges are compared in canvas
  // units.
  const float vBottom = canvasY(*v, vr.y), vTop = canvasY(*v, vr.y + vr.height);
  const float eBottom = canvasY(element, er.y), eTop = canvasY(element, er.y + er.height);
  if (eBottom >= vBottom && eTop <= vTop) return;
  // Canvas units to the content's own units (the parents may be scaled).
  const glm::mat3& m = v->canvasMatrix();
  // The length of the matrix's y column is the scale along y, and it holds under rotation too.
  const float axis = std::sqrt(m[1].x * m[1].x + m[1].y * m[1].y);
  // The distance between the two centres: a viewport from 0 to 600 and an element from -200 to
  // -100 give 450, which moves the content up.
  const float shift = ((vBottom + vTop) - (eBottom + eTop)) * 0.5f / (axis > 0 ? axis : 1.f);
  SetContentY(std::clamp(contentY() + shift, 0.f, scrollRange()));
  velocity_ = 0;
}

float ScrollRect::UnitsPerPixel() const {
  Canvas* canvas = GetComponentInParent<Canvas>();
  const float scale = canvas ? canvas->scaleFactor() : 1.f;
  // The content moves in the viewport's units, which the parents' scales shrink or grow.
  const RectTransform* v = viewport ? viewport.Get() : rectTransform();
  const glm::mat3& m = v->canvasMatrix();
  const float axis = std::sqrt(m[1].x * m[1].x + m[1].y * m[1].y);
  // With a canvas scale of 2 and a parent scale of 0.5, one pixel is one unit.
  return 1.f / (scale * (axis > 0 ? axis : 1.f));
}

void ScrollRect::OnBeginDrag(const PointerEvent& e) {
  dragging_ = true;
  velocity_ = 0;
  dragStartY_ = contentY();
  // Measured from where the press began, so the distance covered before the drag started counts as
  // well.
  dragStartPointer_ = e.pressPosition;
  prevY_ = contentY();
}

void ScrollRect::OnDrag(const PointerEvent& e) {
  // Worked out from the start of the drag rather than from the last position, so the rubber band
  // below is applied to the raw pull and not to its own result.
  float y = dragStartY_ + (e.position.y - dragStartPointer_.y) * UnitsPerPixel();
  // Past either end the content follows at a rubber-band rate.
  const float range = scrollRange();
  // A pull of 100 shows as 60, one of 400 as 120.
  if (y < 0) y = -std::sqrt(-y) * 6.f;
  if (y > range) y = range + std::sqrt(y - range) * 6.f;
  SetContentY(y);
}

void ScrollRect::OnEndDrag(const PointerEvent&) {
  dragging_ = false;
}

void ScrollRect::OnScroll(float notches) {
  velocity_ = 0;
  SetContentY(std::clamp(contentY() - notches * scrollSensitivity, 0.f, scrollRange()));
}

void ScrollRect::LateUpdate() {
  const float dt = Time::deltaTime();
  // The speed below divides by the frame time.
  if (dt <= 0) return;
  const float y = contentY();
  if (dragging_) {
    // Smoothed drag speed, what inertia carries on with.
    const float v = (y - prevY_) / dt;
    // Holding still before the release feeds in zeros and lets the speed die down, so the content
    // does not fly off.
    velocity_ = Mathf::Lerp(velocity_, v, dt * 10.f);
    prevY_ = y;
    return;
  }
  const float range = scrollRange();
  if (y < 0 || y > range) {
    // Spring back to the nearest end (critically damped), dropping the inertia.
    const float target = y < 0 ? 0 : range;
    velocity_ = 0;
    // An exact step of the damped spring, stable at long frames. The default elasticity gives 20
    // per second, and the floor keeps the division finite.
    const float omega = 2.f / std::max(elasticity, 1e-3f);
    const float x = y - target;
    const float exp = std::exp(-omega * dt);
    const float temp = (springSpeed_ + omega * x) * dt;
    springSpeed_ = (springSpeed_ - omega * temp) * exp;
    float next = target + (x + temp) * exp;
    // The exponential never quite arrives, so the last half unit is snapped.
    if (std::abs(next - target) < 0.5f) {
      next = target;
      springSpeed_ = 0;
    }
    SetContentY(next);
    return;
  }
  springSpeed_ = 0;
  if (!inertia || std::abs(velocity_) < 1.f) {
    velocity_ = 0;
    return;
  }
  // Raising to the power of dt makes the decay independent of the frame rate: 1000 falls to 135
  // after one second at the default rate. A step past the end is caught by the spring in a later
  // frame.
  velocity_ *= std::pow(decelerationRate, dt);
  SetContentY(y + velocity_ * dt);
}
