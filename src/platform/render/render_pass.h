#pragma once
// RenderPasses: drawing that runs inside the frame's off-screen target after the 3D scene, in the order
// added (the UI canvas is one). The renderer calls Draw with the target bound, the viewport set to the
// whole target, depth test off and premultiplied-alpha blending on; the scissor test may be on too, when
// only part of the target is drawn again: draw as always and leave the scissor as it is. Headless runs
// have no GL and never call Draw; layout must not depend on it.
#include <vector>

#include "platform/render/damage_region.h"
#include "platform/render/frame_key.h"

class RenderPass {
 public:
  virtual ~RenderPass() = default;
  // Before Draw, every frame: builds what Draw will draw and adds all of it to `key` (see FrameKey). The
  // default adds a unique value: a pass that does not describe itself is drawn every frame.
  virtual void Prepare(int /*targetWidth*/, int /*targetHeight*/, FrameKey& key) { key.AddUnique(); }
  // After Prepare, when the bytes the pass added to the key differ from the last frame's: where its picture
  // changed, in target pixels (what it drew last frame there and what it draws now). The default: everywhere.
  virtual void AddDamage(DamageRegion& damage) { damage.AddAll(); }
  virtual void Draw(int targetWidth, int targetHeight) = 0;
  // Lower runs first.
  virtual int order() const { return 0; }
};

class RenderPasses {
 public:
  static void Add(RenderPass* pass);
  static void Remove(RenderPass* pass);
  static const std::vector<RenderPass*>& all();
};
