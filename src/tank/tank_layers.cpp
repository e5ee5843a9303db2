/*
 * Switches off every pair among the tank's layers, then switches on the few that meet.
 */
#include "tank/tank_layers.h"

#include <initializer_list>

#include "platform/physics/physics.h"

void tank_layers::Apply() {
  // The loops need consecutive layer numbers, here 8 to 13.
  for (int a = kFishBody; a <= kTankSolid; ++a)
    for (int b = kFishBody; b <= kTankSolid; ++b) Physics::SetLayerCollision(a, b, false);
  for (int other : {kAwareness, kSeparation, kBoundary, kFood, kTankSolid})
    Physics::SetLayerCollision(kFishBody, other, true);
  Physics::SetLayerCollision(kAwareness, kFood, true);
  Physics::SetLayerCollision(kSeparation, kFood, true);
}
