#pragma once
// PointerHandler: what the event system calls on the components under the pointer. A press goes to the first
// press handler found from the hit object up to its canvas; a drag and the wheel go to the first drag
// handler on that path (a scroll view), which takes the pointer over from a press once it moves far enough.
#include "platform/engine/math.h"

struct PointerEvent {
  Vector2 position;       // render pixels, origin bottom-left
  Vector2 pressPosition;  // where the press began
};

class PointerHandler {
 public:
  virtual ~PointerHandler() = default;
  virtual bool HandlesPress() const { return false; }
  virtual void OnPointerDown(const PointerEvent&) {}
  virtual void OnPointerUp(const PointerEvent&) {}
  virtual void OnPointerClick(const PointerEvent&) {}
  // The press turned into a drag of a scroll view: no click follows.
  virtual void OnPointerCancel() {}

  virtual bool HandlesDrag() const { return false; }
  virtual void OnBeginDrag(const PointerEvent&) {}
  virtual void OnDrag(const PointerEvent&) {}
  virtual void OnEndDrag(const PointerEvent&) {}
  // Wheel notches, positive away from the user.
  virtual void OnScroll(float) {}
};
