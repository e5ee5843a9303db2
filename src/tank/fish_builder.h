#pragma once
// FishBuilder: the five fish body templates from the generated models and the colourings of every kind.
//
//   <variety>            Rigidbody, CapsuleCollider (the body), FishType, Mouth, TailWave, Boid
//     Body, Fins         skinned meshes (FixClothBounds)
//     Armature/Bone/...  the skeleton: mouth, eyes, spine to tail tip
//     SeparationBound    capsule trigger around the body: fish too close
//     AwarenessBound     sphere trigger: flock mates and pellets in reach
#include <memory>
#include <string>

#include "platform/engine/scene.h"

class BoidsManager;
class Material;

class FishBuilder {
 public:
  // "ryukin", "ranchu", "demekin", "shubunkin" or "oranda"; a missing model is logged and the fish swims
  // without a body to show.
  static Template BodyTemplate(const std::string& variety);
  // Sets the manager's five templates.
  static void Fill(BoidsManager& manager);
  // The shared colouring of kind `id` (body or fins), its picture loaded on first use.
  static std::shared_ptr<Material> Colouring(bool fins, int id);
  static void Reset();
};
