#pragma once
// PhysicsWorld: the Bullet world behind the colliders of one scene, on a root object "PhysicsWorld" that
// the first enabled collider creates. It runs as the scene's fixed-step hook (after every component's
// FixedUpdate): transforms and rigid-body settings go in, one step of exactly the fixed step runs, moved
// bodies come back to their transforms, and the overlap and contact pairs become the events of physics.h.
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "platform/engine/component.h"
#include "platform/engine/object.h"

class Collider;

class PhysicsWorld : public Component {
 public:
  PhysicsWorld();
  ~PhysicsWorld() override;

  // The scene's world, made on first use.
  static PhysicsWorld* Get();
  // The world if one exists.
  static PhysicsWorld* instance() { return instance_.Get(); }
  static void Reset() { instance_.Reset(); }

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

  static inline Ref<PhysicsWorld> instance_;
  std::unique_ptr<Impl> impl_;
  std::vector<Pair> overlaps_;  // sorted
  std::vector<Pair> touching_;  // sorted
  int hookId_ = 0;
};
