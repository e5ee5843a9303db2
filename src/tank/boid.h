#pragma once
// Boid: the steering agent of one fish, on the fish's root object. Every physics step it weighs cohesion,
// alignment and separation from its neighbour sets (kept by trigger volumes, never searched), the pull of
// the tank's boundaries, and a pellet it is chasing; it swims in glides and bursts, turns smoothly, sets its
// rigid body's velocity and its tail wave, and eats the pellet when its mouth reaches it.
#include <string>
#include <vector>

#include "platform/engine/component.h"
#include "platform/engine/math.h"
#include "platform/engine/object.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics.h"

class Boundary;
class BoidTarget;
class FishType;
class Mouth;
class Rigidbody;
class TailWave;

class Boid : public Component, public PhysicsListener {
 public:
  // Settings.
  float maxSpeed = 15;
  float acceleration = 2;
  float globalSpeedDownInfluence = 1;
  float _fov = 180;
  float _turnSensitivity = 2;
  bool LogActions = false;

  // State.
  std::vector<Ref<Boid>> _flock;
  std::vector<Ref<Boid>> _tooClose;
  std::vector<Ref<Boundary>> _boundaries;
  Ref<Boundary> _previousBoundary;
  Ref<BoidTarget> Target;
  float speed = 20;
  float minSpeed = 0;
  float adjustingValue = 0;
  float prevTime = 0;
  float idleDuration = 1;
  float speedUpDuration = 0.6f;
  float angle = 0;
  Vector3 nextForward{0};
  Vector3 toCohesion{0}, toAlignment{0}, toSeparation{0}, toTarget{0}, toBoundary{0};
  Vector3 slerpedForward{0};
  bool _hasTarget = false;
  bool targetIsFood = false;
  Vector3 foodVec{0};
  float enterBoundaryTime = 0;
  // -10 like enterBoundaryTime after a first entry, so no fish is pulled from the floor 2 s after start.
  float onFloorTime = -10;
  Vector3 pos{0};
  Vector3 mouthPos{0};
  int32_t destroyWait = 0;
  float prevMouthOpenTime = 0;

  void AddBoidToFlock(Boid* joining);
  void RemoveBoidFromFlock(Boid* exiting);
  void AddBoidToTooClose(Boid* near);
  void RemoveBoidFromTooClose(Boid* far);
  void EnterBoundary(Boundary* boundary);
  void ExitBoundary(Boundary* boundary);
  bool IsOutsideBoundary() const;
  bool HasTarget();
  Vector3 CalcTowardsCohesion() const;
  Vector3 CalcTowardsAlignment() const;
  Vector3 CalcTowardsSeparation() const;
  Vector3 CalcTowardsTarget();
  Vector3 CalcIntoBoundaries() const;
  // Bites at most every 0.4 s while the mouth is at a pellet.
  void CheckMouth();
  // Starts the removal: parked out of view at slot `index`, destroyed two physics steps later.
  void kill(int index);
  // The physics step (also run by FixedUpdate).
  void Step(float dt);

  void OnCollisionEnter(Collider& other) override;

  // Body scale, 1 without a FishType.
  float scale() const;
  Vector3 forward() const;

  // The signed turn in degrees from `from` to `to` about the vertical; 0 for a zero or opposite heading.
  static float SignedTurn(const Vector3& from, const Vector3& to);
  // Direction along the great circle, length linearly; keeps `from`'s direction when `to` is zero or
  // exactly opposite.
  static Vector3 Slerp(const Vector3& from, const Vector3& to, float t);

 protected:
  void Awake() override;
  void FixedUpdate() override;

 private:
  void Eat(BoidTarget* target);
  static std::string Format(const Vector3& v);

  Ref<Rigidbody> rb_;
  Ref<TailWave> tail_;
  Ref<FishType> type_;
  Ref<Mouth> mouth_;
};
