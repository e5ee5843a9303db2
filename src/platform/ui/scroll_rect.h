#pragma once
// ScrollRect: a vertical scroll view. The object ("Scroll View") holds a masked "Viewport" whose child
// "Content" is the scrolled list, anchored by its top edge. Content moves with a drag, keeps moving with
// inertia after the release, follows the mouse wheel and springs back when pulled past either end.
// Rows inside stay pressable: a press becomes a scroll only once the pointer has moved past the drag
// threshold, and then the row's button gets no click.
#include "platform/engine/component.h"
#include "platform/engine/object.h"
#include "platform/ui/pointer_handler.h"

class RectTransform;

class ScrollRect : public Component, public PointerHandler {
 public:
  Ref<RectTransform> viewport;  // empty: the child "Viewport"
  Ref<RectTransform> content;   // empty: "Viewport/Content"
  bool inertia = true;
  float decelerationRate = 0.135f;  // share of the speed left after one second
  float elasticity = 0.1f;          // seconds to spring back
  float scrollSensitivity = 120;    // canvas units per wheel notch

  // How far the content can move: its height beyond the viewport's (0 when it fits).
  float scrollRange() const;
  // 1 at the top, 0 at the bottom.
  float verticalNormalizedPosition() const;
  void SetVerticalNormalizedPosition(float v);
  // Moves the content so that `element` (a descendant laid out by the last pass) is centred in the viewport,
  // as far as the content reaches; nothing moves when it is already wholly inside. Automation clicks use it.
  void ScrollIntoView(const RectTransform& element);
  float velocity() const { return velocity_; }
  void StopMovement() { velocity_ = 0; }
  bool dragging() const { return dragging_; }

  bool HandlesDrag() const override { return true; }
  void OnPointerDown(const PointerEvent&) override { velocity_ = 0; }
  void OnBeginDrag(const PointerEvent& e) override;
  void OnDrag(const PointerEvent& e) override;
  void OnEndDrag(const PointerEvent& e) override;
  void OnScroll(float notches) override;

 protected:
  void Awake() override;
  void LateUpdate() override;

 private:
  RectTransform* Content() const;
  float UnitsPerPixel() const;
  float contentY() const;
  void SetContentY(float y);
  bool dragging_ = false;
  float velocity_ = 0;  // canvas units per second, content y
  float dragStartY_ = 0;
  Vector2 dragStartPointer_{0, 0};
  float prevY_ = 0;
  float springSpeed_ = 0;
};
