#pragma once
// Ripple: the ring that spreads on the screen where the player tapped the water. It grows from 0.3 to full
// size while it fades, then removes itself.
#include "platform/engine/component.h"
#include "platform/engine/scene.h"

class Ripple : public Component {
 public:
  static constexpr float kDuration = 0.6f;
  static Template MakeTemplate();

 protected:
  void Start() override;
};
