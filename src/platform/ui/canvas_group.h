#pragma once
// CanvasGroup: opacity for a whole subtree (multiplied down through nested groups), and whether the
// subtree's buttons react (`interactable`) and whether it takes part in hit testing at all (`blocksRaycasts`).
// A group at alpha 0 still receives presses unless blocksRaycasts is off: a popup that is waiting to fade in
// already honours its buttons.
#include "platform/engine/component.h"
#include "platform/engine/tween.h"

class CanvasGroup : public Component, public AlphaTarget {
 public:
  float alpha = 1;
  bool interactable = true;
  bool blocksRaycasts = true;

  float GetAlpha() const override { return alpha; }
  void SetAlpha(float a) override { alpha = a; }
};
