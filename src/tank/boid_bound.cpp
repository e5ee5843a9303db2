/*
 * Turns the contacts of a fish's sensing volumes into additions to and removals from the sets its
 * Boid keeps; colliders that belong to no fish are dropped.
 */
#include "tank/boid_bound.h"

#include "platform/engine/game_object.h"
#include "tank/boid.h"

// References set beforehand are kept. The fish is sought upwards, since the volume sits on a child
// object.
void BoidBound::Awake() {
  if (!Bound) Bound = GetComponent<Collider>();
  if (!boid) boid = GetComponentInParent<Boid>();
}

Boid* BoidBound::FishOf(Collider& other) {
  return other.gameObject()->GetComponentInParent<Boid>();
}

void AwarenessBound::OnTriggerEnter(Collider& other) {
  if (Boid* fish = FishOf(other); fish && boid) boid->AddBoidToFlock(fish);
}

void AwarenessBound::OnTriggerExit(Collider& other) {
  if (Boid* fish = FishOf(other); fish && boid) boid->RemoveBoidFromFlock(fish);
}

void SeparationBound::OnTriggerEnter(Collider& other) {
  if (Boid* fish = FishOf(other); fish && boid) boid->AddBoidToTooClose(fish);
}

void SeparationBound::OnTriggerExit(Collider& other) {
  if (Boid* fish = FishOf(other); fish && boid) boid->RemoveBoidFromTooClose(fish);
}
