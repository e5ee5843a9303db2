#pragma once
// BoidBound: a fish's child trigger volume that keeps one of its neighbour sets current. AwarenessBound
// admits flock mates (cohesion, alignment), SeparationBound the fish that are too close.
#include "platform/engine/component.h"
#include "platform/engine/object.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics.h"

class Boid;

class BoidBound : public Component, public PhysicsListener {
 public:
  Ref<Boid> boid;  // the fish it belongs to
  Ref<Collider> Bound;

 protected:
  void Awake() override;
  // The fish that owns `other`, or nullptr.
  static Boid* FishOf(Collider& other);
};

class AwarenessBound : public BoidBound {
 public:
  void OnTriggerEnter(Collider& other) override;
  void OnTriggerExit(Collider& other) override;
};

class SeparationBound : public BoidBound {
 public:
  void OnTriggerEnter(Collider& other) override;
  void OnTriggerExit(Collider& other) override;
};
