#include "tank/boid_target.h"

#include "platform/engine/engine.h"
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
  if (eaten_) return;
  Boid* fish = other.gameObject()->GetComponentInParent<Boid>();
  if (fish && !fish->Target) fish->Target = this;
}

void BoidTarget::OnTriggerExit(Collider& other) {
  Boid* fish = other.gameObject()->GetComponentInParent<Boid>();
  if (fish && fish->Target.Get() == this) fish->Target.Reset();
}
