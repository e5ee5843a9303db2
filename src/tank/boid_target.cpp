#include "tank/boid_target.h"

#include <algorithm>

#include "platform/engine/game_object.h"
#include "platform/engine/random.h"
#include "platform/engine/timed_calls.h"
#include "tank/boid.h"

void BoidTarget::Awake() {
  if (!Bound) Bound = GetComponent<Collider>();
  // Fish notice a pellet only once it has fallen for a moment.
  if (Collider* c = Bound.Get()) c->SetEnabled(false);
}

void BoidTarget::Start() {
  // A timed call of a destroyed component never runs, so a pellet gone early cancels its switch-on.
  Invoke("Activate", Random::Range(0.5f, 1.5f), [this] { Activate(); });
}

void BoidTarget::Activate() {
  if (Collider* c = Bound.Get()) c->SetEnabled(true);
}

void BoidTarget::OnTriggerEnter(Collider& other) {
  Boid* fish = other.gameObject()->GetComponentInParent<Boid>();
  if (!fish) return;
  auto it = std::find_if(inside_.begin(), inside_.end(), [fish](auto& e) { return e.first.Get() == fish; });
  if (it == inside_.end()) {
    inside_.emplace_back(fish, 1);
  } else {
    ++it->second;
  }
  if (!eaten_ && !fish->Target) fish->Target = this;
}

void BoidTarget::OnTriggerExit(Collider& other) {
  Boid* fish = other.gameObject()->GetComponentInParent<Boid>();
  if (!fish) return;
  auto it = std::find_if(inside_.begin(), inside_.end(), [fish](auto& e) { return e.first.Get() == fish; });
  if (it != inside_.end() && --it->second > 0) return;  // another of its colliders is still inside
  if (it != inside_.end()) inside_.erase(it);
  if (fish->Target.Get() == this) fish->Target.Reset();
}
