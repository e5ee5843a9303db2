#pragma once
// Physics: the settings every physics object shares, and the interface through which components hear
// physics events. Bullet stays behind physics_world.cpp; game code sees only the types of this folder.
//
//   Collider (Box, Sphere, Capsule)  a shape on an object; a trigger reports overlaps instead of colliding
//   Rigidbody                        moves the collider on its own object: velocity, kinematic moves
//   PhysicsWorld                     created with the first physics object; steps in the scene's fixed step
//
// Events, delivered after each physics step to every PhysicsListener component on each collider's object:
//   OnTriggerEnter / OnTriggerExit  a trigger and another collider began / stopped overlapping
//   OnCollisionEnter                two solid colliders began touching
// Within one step exits come before enters, each sorted by the colliders' ids (their order of creation),
// so a run is repeatable. A collider that is disabled or destroyed leaves its overlaps at once (the
// listeners hear it while both objects still exist); enabled again, it re-enters them at the next step.
// Colliders under the same Rigidbody never meet, and two layers meet only when SetLayerCollision allows.
#include <cstdint>

#include "core/static_reset.h"

class Collider;

class PhysicsListener {
 public:
  virtual ~PhysicsListener() = default;
  virtual void OnTriggerEnter(Collider& /*other*/) {}
  virtual void OnTriggerExit(Collider& /*other*/) {}
  virtual void OnCollisionEnter(Collider& /*other*/) {}
};

class Physics {
 public:
  // 60 steps a second: exactly two per 30 fps frame, so every frame moves a body by the same amount, and
  // short enough that a fish at its top chasing speed moves well under a pellet's eating distance per step.
  static constexpr float kFixedStep = 1.f / 60.f;
  static constexpr int kLayerCount = 16;

  // Whether colliders of layers a and b meet (both orders). Every pair meets until told otherwise.
  static void SetLayerCollision(int a, int b, bool collide);
  static bool GetLayerCollision(int a, int b);
  // Gravity for rigid bodies that use it (world units per second squared).
  static inline float gravityY = -9.81f;

  // The settings as at start (tests).
  static void Reset();
  static inline const StaticReset staticReset_{Layer::Physics, &Reset};
  // The next collider or body id.
  static uint64_t NextId() { return nextId_++; }

 private:
  static inline uint64_t nextId_ = 1;
  static inline uint32_t matrix_[kLayerCount] = {};
  static inline bool matrixSet_ = false;
};
