#pragma once
// FishType: the fish body's look and size, a component on every swimming fish: the colouring of its kind on
// the body and fin meshes, and its scale on the armature, the body collider and the separation volume.
#include <memory>
#include <vector>

#include "platform/engine/component.h"
#include "platform/engine/math.h"
#include "platform/engine/object.h"
#include "platform/engine/transform.h"

class CapsuleCollider;
class Material;
class SkinnedMeshRenderer;

class FishType : public Component {
 public:
  std::vector<std::shared_ptr<Material>> bodyMaterials, finMaterials;  // indexed by fish type id
  std::vector<Ref<SkinnedMeshRenderer>> bodySkins, finSkins;
  Ref<Transform> armatureTrans;
  Ref<CapsuleCollider> cc, sbcc;
  Vector3 defaultLocalScale{1};
  Vector3 default_ccCenter{0}, default_sbccCenter{0};
  float default_ccRadius = 0, default_ccHeight = 0, default_sbccRadius = 0, default_sbccHeight = 0;

  // Colouring and size; each material list is clamped to its own last entry.
  void SetFishType(int fish_type, float scale);
  // Body scale: 1 is the basic size of 40 mm. A scale that is not a positive finite number is refused.
  void UpdateScale(float scale);
  float scale() const { return _scale; }
  int id() const { return _id; }

 protected:
  void Awake() override;

 private:
  void Capture();
  int _id = 0;
  float _scale = 1;
  bool captured_ = false;
};
