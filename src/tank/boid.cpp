/*
 * Steers one fish through the tank, one physics step at a time. Outside callers keep the neighbour
 * and boundary sets current; Step turns them, or a pellet being chased, into a wanted heading,
 * then updates speed, rotation, velocity, tail wave and position. Each step ends by placing the
 * mouth, and the next step measures its distance to the pellet from there. Awake has to run first,
 * because it looks up the sibling components that the step drives. Eating reports the bite to the
 * care rules and removes the pellet, while a fish marked by kill skips steering and counts down to
 * its destruction.
 */
#include "tank/boid.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/engine/game_object.h"
#include "platform/engine/log.h"
#include "platform/engine/math.h"
#include "platform/engine/object.h"
#include "platform/engine/random.h"
#include "platform/engine/scene.h"
#include "platform/engine/time.h"
#include "platform/engine/transform.h"
#include "platform/physics/rigidbody.h"
#include "services/ad_mob_control.h"
#include "state/care_rules.h"
#include "state/data_manager.h"
#include "tank/boid_target.h"
#include "tank/boids_manager.h"
#include "tank/boundary.h"
#include "tank/fish_type.h"
#include "tank/mouth.h"
#include "tank/tail_wave.h"
#include "tank/tank_hooks.h"
#include "tank/tank_layout.h"

namespace {
float Now() {
  return static_cast<float>(Time::realtimeSinceStartup());
}

// A near-zero vector gives zero instead of a division by almost nothing; callers read zero as "no
// direction".
Vector3 Normalized(const Vector3& v) {
  const float len = glm::length(v);
  return len < 0.00001f ? Vector3(0) : v / len;
}

// Unsigned angle in degrees; 0 when either vector is zero.
float AngleBetween(const Vector3& a, const Vector3& b) {
  const float la = glm::length(a), lb = glm::length(b);
  if (la < 1e-15f || lb < 1e-15f) return 0;
  // Rounding can push the cosine just past 1, where acos returns NaN, hence the clamp.
  return std::acos(std::clamp(glm::dot(a, b) / (la * lb), -1.f, 1.f)) * Mathf::Rad2Deg;
}

template <class T>
bool Contains(const std::vector<Ref<T>>& set, const T* item) {
  return std::any_of(set.begin(), set.end(), [item](const Ref<T>& r) { return r.Get() == item; });
}

template <class T>
void Erase(std::vector<Ref<T>>& set, const T* item) {
  std::erase_if(set, [item](const Ref<T>& r) { return r.Get() == item; });
}

// The scene's flock manager without logging its absence (a fish may swim without one in a test scene).
BoidsManager* Manager() {
  if (BoidsManager::hasInstance()) return BoidsManager::instance();
  Scene* scene = Scene::instance();
  return scene && scene->FindObjectOfType<BoidsManager>() ? BoidsManager::instance() : nullptr;
}
}  // namespace

void Boid::Awake() {
  rb_ = GetComponent<Rigidbody>();
  tail_ = GetComponent<TailWave>();
  type_ = GetComponent<FishType>();
  mouth_ = GetComponent<Mouth>();
  // Back-dated by up to 3 s so that fish created together do not glide and burst in step.
  prevTime = Now() - Random::Range(0.f, 3.f);
  // Gives CalcIntoBoundaries a centre to steer for before the first EnterBoundary.
  if (BoidsManager* m = Manager(); m && m->levelBound) {
    _previousBoundary = m->levelBound->GetComponent<Boundary>();
  } else if (GameObject* level = GameObject::Find("LevelBound")) {
    _previousBoundary = level->GetComponent<Boundary>();
  }
}

float Boid::scale() const {
  const FishType* t = type_.Get();
  return t ? t->scale() : 1.f;
}

Vector3 Boid::forward() const {
  return transform().forward();
}

// The view test runs only on joining: with _fov 180 the neighbour must be less than 90 degrees off
// the heading, but one that later falls behind stays until it is removed.
void Boid::AddBoidToFlock(Boid* joining) {
  if (!joining || joining == this || Contains(_flock, joining)) return;
  const int cap = Manager() ? Manager()->MaxFlockSize : 5;
  if (static_cast<int>(_flock.size()) >= cap) return;
  const Vector3 to = joining->transform().position() - transform().position();
  if (AngleBetween(forward(), to) < _fov * 0.5f) _flock.emplace_back(joining);
}

void Boid::RemoveBoidFromFlock(Boid* exiting) {
  Erase(_flock, exiting);
}

// Unlike the flock there is no view test, so a neighbour behind the fish also pushes it away.
void Boid::AddBoidToTooClose(Boid* near) {
  if (!near || near == this || Contains(_tooClose, near)) return;
  const int cap = Manager() ? Manager()->MaxFlockSize : 5;
  if (static_cast<int>(_tooClose.size()) < cap) _tooClose.emplace_back(near);
}

void Boid::RemoveBoidFromTooClose(Boid* far) {
  Erase(_tooClose, far);
}

void Boid::EnterBoundary(Boundary* boundary) {
  if (!Contains(_boundaries, boundary)) _boundaries.emplace_back(boundary);
  _previousBoundary = boundary;
  // The first entry stores -10, so the 0.6 s delay in IsOutsideBoundary is already over. A later
  // entry at 12.0 s keeps the fish counted as outside until 12.6 s, which carries it further in.
  enterBoundaryTime = enterBoundaryTime == 0 ? -10.f : Now();
}

void Boid::ExitBoundary(Boundary* boundary) {
  Erase(_boundaries, boundary);
}

bool Boid::IsOutsideBoundary() const {
  const float now = Now();
  if (now < enterBoundaryTime + 0.6f) return true;
  // With substrate, a fish that touched the floor at 20 s counts as outside between 22.0 and 22.5
  // s, which steers it back towards the centre.
  if (DataManager::substrate > 0 && onFloorTime + 2.0f < now && now < onFloorTime + 2.5f) return true;
  return _boundaries.empty();
}

// Not normalised, so the pull grows with the distance from the centre.
Vector3 Boid::CalcIntoBoundaries() const {
  const Vector3 centre = _previousBoundary ? _previousBoundary->transform().position() : Vector3(0, 0, 1);
  return centre - transform().position();
}

Vector3 Boid::CalcTowardsCohesion() const {
  if (_flock.empty()) return Vector3(0);
  Vector3 sum(0);
  for (auto& r : _flock)
    if (Boid* b = r.Get()) sum += b->transform().position();
  return Normalized(sum / static_cast<float>(_flock.size()) - transform().position());
}

Vector3 Boid::CalcTowardsAlignment() const {
  if (_flock.empty()) return Vector3(0);
  Vector3 sum(0);
  for (auto& r : _flock)
    if (Boid* b = r.Get()) sum += b->forward();
  return Normalized(sum / static_cast<float>(_flock.size()));
}

Vector3 Boid::CalcTowardsSeparation() const {
  if (_tooClose.empty()) return Vector3(0);
  Vector3 sum(0);
  const Vector3 own = transform().position();
  for (auto& r : _tooClose) {
    if (Boid* b = r.Get()) {
      const Vector3 d = own - b->transform().position();
      // Dividing by the squared distance makes near neighbours push harder: 0.1 away gives 10, 0.5
      // away gives 2. The lower bound avoids dividing by zero when two fish coincide.
      sum += d / std::max(glm::dot(d, d), 0.001f);
    }
  }
  return sum / static_cast<float>(_tooClose.size());
}

// Also refreshes targetIsFood and foodVec, which Step reads afterwards. A pellet outside the view
// gives false but stays in Target, so the fish can take it up after turning.
bool Boid::HasTarget() {
  BoidTarget* t = Target.Get();
  if (!t || t->eaten()) {
    foodVec = Vector3(0);
    return false;
  }
  targetIsFood = t->gameObject()->name().find("Food") != std::string::npos;
  if (!targetIsFood && scale() > t->scaleLimit) return false;
  foodVec = t->transform().position() - mouthPos;
  // In this tutorial step the fish goes for the pellet even when it lies behind.
  if (DataManager::tutorial_status.Get() == P2_FEED) return true;
  return AngleBetween(forward(), foodVec) < 120.f;
}

// Once the pellet is within ZeroDistance it is eaten and zero is returned; Slerp then keeps the
// current direction for that step.
Vector3 Boid::CalcTowardsTarget() {
  BoidTarget* t = Target.Get();
  if (!t || t->eaten()) {
    Target.Reset();
    return Vector3(0);
  }
  const Vector3 v = t->transform().position() - mouthPos;
  // Aimed from the mouth, so the mouth, not the body, meets a pellet dropped in front of the fish.
  if (glm::length(v) > t->ZeroDistance) return Normalized(v);
  Eat(t);
  Target.Reset();
  return Vector3(0);
}

// The pellet disappears even when the bite does not count, as in clock mode or while a reward ad
// shows.
void Boid::Eat(BoidTarget* target) {
  const bool covered = DataManager::isClockMode || AdMobControl::rewardShowing || CareRules::TankCovered();
  const bool food = target->gameObject()->name().find("Food") != std::string::npos;
  // The meal that fills the fish up and the day's bonus it pays are one change of the save.
  SaveBatch batch;
  // At least one fish is eating, even if the list was emptied under it (BiteGain counts it).
  const CareRules::Bite bite = CareRules::EatPellet(BoidsManager::fishCount, !covered && food);
  if (bite.counted) {
    Debug::Log("Boid: " + gameObject()->name() + " ate " + target->gameObject()->name() + ", satiety " +
               std::to_string(bite.before) + " -> " + std::to_string(bite.after));
    if (bite.filledUp && TankHooks::showFeedBonus) TankHooks::showFeedBonus();
  } else {
    Debug::Log("Boid: " + gameObject()->name() + " ate " + target->gameObject()->name() + " while the tank is covered");
  }
  // Marked before destruction, so another fish with the same Target sees eaten() and gives it up.
  target->MarkEaten();
  GameObject::Destroy(target->gameObject());
}

void Boid::CheckMouth() {
  const float now = Now();
  if (now > prevMouthOpenTime + 0.4f) {
    prevMouthOpenTime = now;
    if (Mouth* m = mouth_.Get()) m->Eat();
  }
}

void Boid::kill(int index) {
  gameObject()->SetName("killedFish" + std::to_string(index));
  destroyWait = 1;
  if (Rigidbody* rb = rb_.Get()) {
    rb->isKinematic = true;
    // Each index gets its own depth, so index 2 is parked at z -20. Being kinematic, the body is
    // no longer moved by forces or collisions.
    rb->MovePosition({0, 0, -10.f - 5.f * static_cast<float>(index)});
  }
}

void Boid::OnCollisionEnter(Collider& other) {
  if (other.gameObject()->name() == "floor") onFloorTime = Now();
}

float Boid::SignedTurn(const Vector3& from, const Vector3& to) {
  const float a = AngleBetween(from, to);
  // Turning from +z to +x gives a cross product with y +1, hence +90; the reverse gives -90.
  return glm::cross(from, to).y < 0 ? -a : a;
}

// Unit vectors 90 degrees apart with t 0.25 give a unit vector 22.5 degrees from `from`. A zero
// `from` has no direction to keep, so the result is `to` scaled by t.
Vector3 Boid::Slerp(const Vector3& from, const Vector3& to, float t) {
  t = Mathf::Clamp01(t);
  const float lf = glm::length(from), lt = glm::length(to);
  const float len = lf + (lt - lf) * t;
  if (lf < 1e-15f) return to * t;
  const Vector3 a = from / lf;
  if (lt < 1e-15f) return a * len;
  const Vector3 b = to / lt;
  const float cosine = std::clamp(glm::dot(a, b), -1.f, 1.f);
  const float theta = std::acos(cosine);
  // No great circle to an opposite heading: keep the direction.
  if (theta < 1e-6f || std::sin(theta) < 1e-6f) return (theta < 1e-6f ? b : a) * len;
  const Vector3 dir = (std::sin((1 - t) * theta) * a + std::sin(t * theta) * b) / std::sin(theta);
  return Normalized(dir) * len;
}

std::string Boid::Format(const Vector3& v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "(%.1f, %.1f, %.1f)", v.x, v.y, v.z);
  return buf;
}

void Boid::FixedUpdate() {
  Step(Time::fixedDeltaTime());
}

// The order matters: speed is settled before the turn that depends on it, and the rotation before
// the velocity that follows the new heading.
void Boid::Step(float dt) {
  // 1. A fish being removed only counts down.
  if (destroyWait >= 1) {
    // kill sets 1, so the second step reaches 3. Later steps count past it and do not destroy
    // again.
    if (++destroyWait == 3) GameObject::Destroy(gameObject());
    return;
  }
  BoidsManager* manager = Manager();
  const float Speed = manager ? manager->Speed : 0.7f;
  const float wCohesion = manager ? manager->Cohesion : 1.f, wAlignment = manager ? manager->Alignment : 1.f;
  const float wSeparation = manager ? manager->Separation : 3.f, wTarget = manager ? manager->Target : 2.f;
  const float now = Now();

  // 2.
  const float g = BoidsManager::globalSpeedDown * globalSpeedDownInfluence;
  // Speed 7 gives 0.5; the range is 1/7 to 1. The steering sum is normalised later, so vector
  // sizes matter only relative to each other.
  adjustingValue = std::clamp(speed, 2.f, 14.f) / 14.f;
  nextForward = toCohesion = toAlignment = toSeparation = toTarget = toBoundary = Vector3(0);
  // 3.
  const bool outside = IsOutsideBoundary();
  if (outside) {
    // Uses the speed-based factor, so it must come before adjustingValue is set to 0.5 for the
    // separation below.
    toBoundary = CalcIntoBoundaries() * 25.f * adjustingValue;
    idleDuration = 0;
    // With no slow-down this is 22, above the default maxSpeed; without a target the burst branch
    // below brings it back to maxSpeed, since idleDuration is 0.
    minSpeed = (1 - g) * 22;
    adjustingValue = 0.5f;
  } else {
    toCohesion = CalcTowardsCohesion();
    toAlignment = CalcTowardsAlignment();
    minSpeed = Random::Range(2.f, 4.f);
  }
  // 4.
  toSeparation = CalcTowardsSeparation();
  toCohesion *= wCohesion * adjustingValue;
  toAlignment *= wAlignment * adjustingValue;
  toSeparation *= wSeparation * adjustingValue;
  // 5.
  speed = std::max(minSpeed, speed * 0.85f);
  // 6.
  _hasTarget = HasTarget();
  // 7.
  if (!_hasTarget) {
    // Until idleDuration has passed the fish glides, losing 15% of its speed per step. In the
    // burst it gains acceleration instead: with the defaults and no slow-down, 10 falls to 8.5 and
    // rises to 10.5, levelling off near 13.3.
    if (now > prevTime + idleDuration) {
      speed = (1 - g) * std::min(maxSpeed, speed + acceleration);
      // The burst is over: a new cycle starts from now with fresh random lengths.
      if (now > prevTime + idleDuration + speedUpDuration) {
        prevTime = now;
        speedUpDuration = Random::Range(2.f, 6.f);
        idleDuration = Random::Range(1.f, 4.f);
        if (IsOutsideBoundary()) idleDuration = 0;
      }
    }
  } else if (targetIsFood) {
    // Food may be chased faster than normal swimming: with maxSpeed 15 the cap is 22 on the way
    // and 34 within 0.1 of the mouth.
    if (glm::length(foodVec) < 0.1f) {
      speed = std::min(maxSpeed + 19, speed + 10);
      CheckMouth();
    } else {
      speed = std::min(maxSpeed + 7, speed + 2);
    }
  }
  // 8.
  float t;
  if (_hasTarget) {
    // A chase replaces the flock, separation and boundary pulls for the heading. This call may eat
    // the pellet.
    toTarget = CalcTowardsTarget() * adjustingValue * wTarget;
    nextForward = Normalized(toTarget);
    t = _turnSensitivity * dt * std::max(speed, 2.f);
    // The mouth sits ahead of the body and swings with every turn; near the pellet a whole turn would carry
    // it past (and back, ever wider), so the turn stops where the mouth comes onto the line to the pellet.
    const float reach = glm::length(foodVec), lever = 0.045f * scale();
    // With scale 1 the lever is 0.045, so a pellet 0.045 from the mouth limits the turn to half.
    // The test avoids 0/0.
    if (reach + lever > 0) t = std::min(t, reach / (reach + lever));
  } else {
    const Vector3 s = toCohesion + toAlignment + toBoundary + toSeparation;
    // Quartering the vertical part keeps free swimming mostly level.
    nextForward = Normalized(Vector3(s.x, s.y * 0.25f, s.z));
    // Half the rate of a chase: with sensitivity 2, dt 0.02 and speed 10 this is 0.2 against 0.4.
    t = 0.5f * _turnSensitivity * dt * std::max(speed, 5.f);
  }
  // 9.
  const Vector3 fwd = forward();
  slerpedForward = Slerp(fwd, nextForward, t);
  // 10.
  const float a = SignedTurn(fwd, slerpedForward);
  angle = angle + (a - angle) * 0.35f;
  // The smoothing feeds on its own last value, so one NaN would otherwise stay for good.
  if (!std::isfinite(angle)) angle = 0;
  // A sharp turn speeds the fish up and leaves a tenth of the idle time: with idleDuration 3 the
  // next burst comes 0.3 s later.
  if (speed < 18 && std::abs(angle) >= 4) {
    speed = 18;
    prevTime = now - 0.9f * idleDuration;
  }
  // 11.
  Transform& tr = transform();
  if (glm::dot(slerpedForward, slerpedForward) >= 1e-10f && (speed > 1 || std::abs(angle) > 1)) {
    const Vector3 dir = glm::normalize(slerpedForward);
    // A heading almost parallel to the up vector defines no sideways axis, so the old rotation is
    // kept.
    if (std::abs(dir.y) < 0.9999f) tr.SetRotation(glm::quatLookAtLH(dir, Vector3(0, 1, 0)));
  }
  // 12.-13.
  Vector3 velocity = tr.forward() * speed * Speed;
  float wavingSpeed = 1, wavingRange = 0.3f;
  if (speed <= 2) {
    velocity.y += 0.01f;
  } else {
    // Speed 4 gives a waving speed of 3 and a range of about 0.39; from speed 10 on they stay at
    // 7.5 and 0.6.
    wavingSpeed = std::max(1.f, std::min(7.5f, speed * 0.75f));
    wavingRange = (wavingSpeed - 1) * 0.3f / 6.5f + 0.3f;
  }
  if (TailWave* tail = tail_.Get()) {
    tail->wavingSpeed = wavingSpeed;
    tail->wavingRange = wavingRange;
  }
  if (Rigidbody* rb = rb_.Get()) rb->SetVelocity(velocity);
  // 14. Pitch within 50 degrees either way, relative to the container.
  Vector3 e = tr.localEulerAngles();
  // Brings the angle into -180 to 180 before clamping: 350 becomes -10 and stays, 300 becomes -60
  // and is clamped to -50.
  float pitch = std::fmod(e.x, 360.f);
  if (pitch < 0) pitch += 360;
  if (pitch > 180) pitch -= 360;
  e.x = std::clamp(pitch, -50.f, 50.f);
  tr.SetLocalEulerAngles(e);
  // 15.
  pos = tr.position();
  pos.z = std::max(pos.z, 0.6f);
  if (DataManager::substrate > 0) pos.y = std::max(pos.y, TankLayout::floorY);
  // Written before mouthPos is derived, so the mouth follows the corrected position and the
  // clamped pitch.
  tr.SetPosition(pos);
  // 16.
  mouthPos = pos + tr.forward() * 0.045f * scale();
  // 17.
  if (LogActions)
    Debug::Log("C: " + Format(toCohesion) + ", A: " + Format(toAlignment) + ", S: " + Format(toSeparation) +
               ", T: " + Format(toTarget) + ", B: " + Format(toBoundary) + "\nnextPos: " + Format(velocity));
}
