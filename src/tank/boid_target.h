#pragma once
// BoidTarget: what a fish can go for; every food pellet carries one. Its trigger switches on 0.5 to 1.5 s
// after the target appears, and a fish whose collider then touches it takes it as its target if it has none.
// A target counts as food when its object's name contains "Food".
#include <utility>
#include <vector>

#include "platform/engine/component.h"
#include "platform/engine/object.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics.h"

class Boid;

class BoidTarget : public Component, public PhysicsListener {
 public:
  float ZeroDistance = 0.04f;  // the eating distance
  float scaleLimit = 5;        // fish larger than this ignore a target that is not food
  Ref<Collider> Bound;

  // Switches the trigger on.
  void Activate();
  // Eaten: gone for every fish from this moment, before the object itself goes at the end of the frame.
  void MarkEaten() { eaten_ = true; }
  bool eaten() const { return eaten_; }

  void OnTriggerEnter(Collider& other) override;
  void OnTriggerExit(Collider& other) override;

 protected:
  void Awake() override;
  void Start() override;

 private:
  bool eaten_ = false;
  // How many colliders of each fish are inside: a fish lets go only when the last of them has left.
  std::vector<std::pair<Ref<Boid>, int>> inside_;
};
