#pragma once
// FixClothBounds: widens a skinned mesh's culling box so that fins and tails bent far from the bind pose are
// never culled while they are in view. The box is set again before each culling pass.
#include "platform/engine/component.h"
#include "platform/engine/object.h"
#include "platform/render/bounds.h"

class SkinnedMeshRenderer;

class FixClothBounds : public Component {
 public:
  Ref<SkinnedMeshRenderer> skinnedMeshRenderer;
  Bounds bounds;
  float boundsExtentFactor = 1;

 protected:
  void Start() override;
  void OnDestroy() override;
};
