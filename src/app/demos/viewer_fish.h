#pragma once
// Fish for the asset viewers (--demo fish, --demo tank): a generated body model dressed in one kind's
// colouring, with a small motion component that waves the tail chain, works the mouth and rolls the eyes
// the way the game's own components drive the same bones.
#include <string>

class GameObject;

// The fish of kind `fishTypeId` (0-30) as a child of `parent`; nullptr (logged) when its files are missing.
GameObject* SpawnViewerFish(int fishTypeId, GameObject* parent, float phase);
// The resources/ folder of this run.
std::string ViewerResource(const std::string& relativePath);
