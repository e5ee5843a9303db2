#pragma once
// Boundary: a tank volume that fish keep inside; a fish outside every one steers for the centre of the one
// it entered last.
#include "platform/engine/component.h"
#include "platform/engine/object.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics.h"

class Boundary : public Component, public PhysicsListener {
 public:
  Ref<Collider> Bound;

  void OnTriggerEnter(Collider& other) override;
  void OnTriggerExit(Collider& other) override;

 protected:
  void Awake() override;
};
