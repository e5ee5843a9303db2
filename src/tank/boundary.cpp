/*
 * Tells a fish's Boid when one of its colliders enters or leaves this tank volume; colliders
 * without a fish are ignored.
 */
#include "tank/boundary.h"

#include "platform/engine/game_object.h"
#include "tank/boid.h"

void Boundary::Awake() {
  if (!Bound) Bound = GetComponent<Collider>();
}

void Boundary::OnTriggerEnter(Collider& other) {
  if (Boid* fish = other.gameObject()->GetComponentInParent<Boid>()) fish->EnterBoundary(this);
}

void Boundary::OnTriggerExit(Collider& other) {
  if (Boid* fish = other.gameObject()->GetComponentInParent<Boid>()) fish->ExitBoundary(this);
}
