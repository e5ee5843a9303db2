#pragma once
// Collider: a box, sphere or capsule on an object, in the object's local space and scaled by its world
// scale. A trigger only reports overlaps; a solid collider also stops rigid bodies. See physics.h.
#include <cstdint>

#include "platform/engine/component.h"
#include "platform/engine/math.h"

class Rigidbody;

class Collider : public Component {
 public:
  enum class Kind { Box, Sphere, Capsule };

  bool isTrigger = false;
  int layer = 0;  // 0..Physics::kLayerCount-1
  Vector3 center{0, 0, 0};

  Kind kind() const { return kind_; }
  // Unique for the run and increasing with creation; events are ordered by it.
  uint64_t id() const { return id_; }
  // The Rigidbody on this object, or nullptr (the collider then follows its transform).
  Rigidbody* attachedRigidbody() const;

 protected:
  explicit Collider(Kind kind);
  void OnEnable() override;
  void OnDisable() override;

 private:
  Kind kind_;
  uint64_t id_;
};

class BoxCollider : public Collider {
 public:
  BoxCollider() : Collider(Kind::Box) {}
  Vector3 size{1, 1, 1};
};

class SphereCollider : public Collider {
 public:
  SphereCollider() : Collider(Kind::Sphere) {}
  float radius = 0.5f;
};

class CapsuleCollider : public Collider {
 public:
  CapsuleCollider() : Collider(Kind::Capsule) {}
  float radius = 0.5f;
  float height = 2.f;  // end to end, caps included; never less than 2 * radius
  int direction = 1;   // the axis it lies along: 0 x, 1 y, 2 z
};
