#pragma once
// Rigidbody: lets the physics world move the collider on the same object. A dynamic body keeps the velocity
// it was given (no drag) and is pushed out of solid colliders; a kinematic one moves only by MovePosition
// and MoveRotation, at the next physics step. Writing the object's transform teleports the body.
#include "platform/engine/component.h"
#include "platform/engine/math.h"
#include "platform/physics/physics.h"

class Rigidbody : public Component {
 public:
  bool isKinematic = false;
  bool useGravity = false;
  bool freezeRotation = true;  // contacts never turn the body; code sets its rotation
  float mass = 1.f;

  Vector3 velocity() const { return velocity_; }
  void SetVelocity(const Vector3& v) { velocity_ = v; }
  // Places a kinematic body at the next step (a dynamic one too, as a teleport).
  void MovePosition(const Vector3& worldPosition);
  void MoveRotation(const Quaternion& worldRotation);

  uint64_t id() const { return id_; }

 private:
  friend class PhysicsWorld;
  uint64_t id_ = Physics::NextId();
  Vector3 velocity_{0, 0, 0};
  bool hasMove_ = false, hasTurn_ = false;
  Vector3 movePosition_{0, 0, 0};
  Quaternion moveRotation_{1, 0, 0, 0};
};
