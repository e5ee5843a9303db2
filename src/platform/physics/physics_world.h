#pragma once
// PhysicsWorld: the Bullet world behind the colliders of one scene, on a root object "PhysicsWorld" that
// the first enabled collider creates. It runs as the scene's fixed-step hook (after every component's
// FixedUpdate): transforms and rigid-body settings go in, one step of exactly the fixed step runs, moved
// bodies come back to their transforms, and the overlap and contact pairs become the events of physics.h.
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "platform/engine/scene_instance.h"

class Collider;

// The scene's world is PhysicsWorld::instance(), nullptr until a collider is enabled.
class PhysicsWorld : public SceneInstance<PhysicsWorld> {
 public:
  PhysicsWorld();
  ~PhysicsWorld() override;

  // Makes the scene's world on a new root object (the first enabled collider does).
  static PhysicsWorld* Create();

  // Collider side (Collider::OnEnable / OnDisable).
  void Add(Collider* c);
  void Remove(Collider* c);

  // One step of `dt` seconds (the scene's fixed-step hook calls it).
  void Step(float dt);

  // Trigger overlaps now held, as (lower id, higher id) pairs; for tests and benchmarks.
  const std::vector<std::pair<uint64_t, uint64_t>>& overlaps() const { return overlaps_; }
  size_t colliderCount() const;

 private:
  struct Impl;
  using Pair = std::pair<uint64_t, uint64_t>;
  void Deliver(const std::vector<Pair>& pairs, int what);

  std::unique_ptr<Impl> impl_;
  std::vector<Pair> overlaps_;  // sorted
  std::vector<Pair> touching_;  // sorted
  int hookId_ = 0;
};
