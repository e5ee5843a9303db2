#pragma once
// Food: a pellet sinking and swaying through the water, one step per frame (not scaled by time: the game
// runs at 30 frames a second). It goes when it sinks below foodDisappearY, or just under the substrate.
#include "platform/engine/component.h"
#include "platform/engine/math.h"

class Food : public Component {
 public:
  float speed = 0;
  float maxSpeed = 0.003f;
  Vector3 pos{0};
  float xSpeed = 0;
  float sinValue = 0;

 protected:
  void Start() override;
  void Update() override;
};
