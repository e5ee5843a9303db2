#pragma once
// Ripple: the ring on the screen where the player tapped the water; it grows to full size while it fades
// out over 0.5 s, then removes itself. Put it on a UI object with an image, at a smaller start scale.
#include "platform/engine/component.h"

class Ripple : public Component {
 protected:
  void Start() override;
};
