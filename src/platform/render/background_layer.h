#pragma once
// BackgroundLayer: the opaque draws that did not change, when they lie behind everything that did, drawn
// once (with the clear, colour and depth) into a kept target of their own. Where the frame is drawn
// again, the layer is copied there instead of drawing the backdrop, the plants and the gravel anew; the
// other draws follow in their usual order. Order among draws with no depth in common cannot change a
// pixel, so the result is what drawing everything in order gives.
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/render/damage_region.h"
#include "platform/render/draw_preparation.h"
#include "platform/render/frame_key.h"
#include "platform/render/offscreen_target.h"

class BackgroundLayer {
 public:
  // Picks this frame's layer from the opaque draws that are unchanged: fills inLayer (per opaque draw) and
  // the layer's key (the scene's bytes and its draws').
  void Choose(const DrawPreparation& prep, const FrameKey& key, const std::vector<bool>& unchanged);
  // True when the kept layer is this frame's. When it is not, but the same layer was chosen last frame too
  // (so it is likely to stay), it is drawn now with `drawLayer` into the bound layer target: false while
  // there is nothing worth keeping.
  bool Ready(int w, int h, const std::function<void()>& drawLayer);
  // Copies the layer's colour and depth into `fbo` inside the rectangle.
  void CopyInto(unsigned fbo, const PixelRect& r) const;
  void Invalidate() { valid_ = false; }
  const std::vector<bool>& inLayer() const { return in_; }
  size_t count() const { return count_; }

 private:
  OffscreenTarget target_;
  bool valid_ = false;
  std::vector<bool> in_;
  size_t count_ = 0;
  std::vector<uint8_t> key_, lastKey_, keptKey_;
};
