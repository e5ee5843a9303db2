/*
 * Sinks a pellet at a growing speed, sways it along a sine wave and removes it once too deep.
 */
#include "tank/food.h"

#include <cmath>

#include "platform/engine/game_object.h"
#include "platform/engine/log.h"
#include "platform/engine/math.h"
#include "platform/engine/object.h"
#include "platform/engine/random.h"
#include "state/data_manager.h"
#include "tank/tank_layout.h"

void Food::Start() {
  maxSpeed = Random::Range(0.0025f, 0.0035f);
  // A random phase keeps pellets from swaying in step.
  sinValue = Random::Range(0.f, 6.28f);
}

void Food::Update() {
  // A limit of 0.003 is reached after about 30 frames.
  speed = std::min(maxSpeed, speed + 0.0001f);
  const Vector3 p = transform().position();
  pos = {p.x + xSpeed * 0.0005f, p.y - speed, p.z};
  sinValue += 0.03f;
  // Takes effect in the next frame, so the first step goes straight down.
  xSpeed = std::sin(sinValue);
  transform().SetPosition(pos);
  if (pos.y < TankLayout::foodDisappearY || (DataManager::substrate > 0 && pos.y < TankLayout::floorY - 0.1f)) {
    Debug::Log("Food: " + gameObject()->name() + " sank uneaten");
    GameObject::Destroy(gameObject());
  }
}
