#pragma once
// HandInstruction: the pointing hand of the tutorial. Show(status) remembers which pointing animation to play
// (1: the cleaning hand taps the clean-up button, 2: the feeding hand taps the water) and shows the hand;
// Hide hides it. The hand stands by its target element (or at its own place without one) and animates by
// itself: a tap every 1.2 s, pressing in and lifting off.
#include "platform/engine/component.h"
#include "platform/engine/math.h"
#include "platform/engine/object.h"

class RectTransform;

class HandInstruction : public Component {
 public:
  // The animation parameter "status"; set from `status` whenever the hand becomes visible.
  int anim = 0;
  int status = 0;
  // Where the fingertip points; empty: the hand's own anchored position.
  Ref<RectTransform> target;
  // From the target's centre to the fingertip (canvas units) and the way the finger points (degrees about z;
  // 0 points up), in portrait [0] and landscape [1].
  Vector2 offset[2] = {{0, 0}, {0, 0}};
  float angle[2] = {0, 0};

  void Show(int status);
  void Hide();
  // The animation's press depth now (0 lifted, 1 pressed), for the look and for tests.
  float pressDepth() const { return press_; }

 protected:
  void Awake() override;
  void OnEnable() override;
  void Update() override;

 private:
  Vector2 home_{0, 0};
  float phase_ = 0;
  float press_ = 0;
};
