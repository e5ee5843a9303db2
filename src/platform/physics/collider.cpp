/*
 * Ties a collider's enabled state to its membership in the physics world: enabling creates the
 * world if there is none, while disabling only looks one up and otherwise does nothing.
 */
#include "platform/physics/collider.h"

#include "platform/engine/game_object.h"
#include "platform/physics/physics.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"

Collider::Collider(Kind kind) : kind_(kind), id_(Physics::NextId()) {}

Rigidbody* Collider::attachedRigidbody() const {
  return GetComponent<Rigidbody>();
}

void Collider::OnEnable() {
  PhysicsWorld* world = PhysicsWorld::instance();
  (world ? world : PhysicsWorld::Create())->Add(this);
}

void Collider::OnDisable() {
  if (PhysicsWorld* w = PhysicsWorld::instance()) w->Remove(this);
}
