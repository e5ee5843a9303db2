#pragma once
// TankLayers: the physics layers of the tank and which of them meet. Fish bodies meet every volume and the
// floor but not each other (separation keeps them apart); a pellet is noticed by any collider of a fish.
namespace tank_layers {
constexpr int kFishBody = 8;
constexpr int kAwareness = 9;
constexpr int kSeparation = 10;
constexpr int kBoundary = 11;
constexpr int kFood = 12;
constexpr int kTankSolid = 13;  // the floor

// Sets the pairs above in Physics' layer table.
void Apply();
}  // namespace tank_layers
