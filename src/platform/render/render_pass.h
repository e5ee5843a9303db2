#pragma once
// RenderPasses: drawing that runs inside the frame's off-screen target after the 3D scene, in the order
// added (the UI canvas is one). The renderer calls Draw with the target bound, the viewport set to the
// whole target, depth test off and premultiplied-alpha blending on. Headless runs have no GL and never call
// Draw; layout must not depend on it.
#include <vector>

class RenderPass {
 public:
  virtual ~RenderPass() = default;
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
