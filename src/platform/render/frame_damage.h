#pragma once
// FrameDamage: where this frame's 3D draws differ from the last frame's. A draw is the same when its
// renderer (or particle system) drew the same key bytes last frame; a changed, new or gone draw damages its
// screen rectangles of both frames. Unchanged draws keep last frame's rectangle, and when they come in
// another order (which can change a blended or equally deep pixel) each of them counts as changed.
#include <vector>

#include "platform/render/damage_region.h"
#include "platform/render/draw_preparation.h"

class FrameDamage {
 public:
  // Compares the prepared draws (their bytes in `key`) with the last frame's (in `lastKey`), adds the
  // difference to `damage` unless `all` (then every rectangle is worked out anew), and fills `rects` with
  // each draw's screen rectangle: opaque draws first, then the transparent ones.
  void Compare(DrawPreparation& prep, const FrameKey& key, const FrameKey& lastKey, int w, int h, bool all,
               DamageRegion& damage, std::vector<PixelRect>& rects);
  // After Compare: per opaque draw, whether it drew the same bytes last frame.
  const std::vector<bool>& opaqueUnchanged() const { return unchanged_; }
  void Forget() {
    lastOpaque_.clear();
    lastTransparent_.clear();
  }

 private:
  struct Record {
    const void* id = nullptr;
    size_t keyBegin = 0, keyEnd = 0;  // in the last frame's key
    PixelRect rect;
  };
  void CompareList(DrawPreparation& prep, const std::vector<PreparedDraw>& draws, std::vector<Record>& last,
                   const FrameKey& key, const FrameKey& lastKey, int w, int h, bool all, DamageRegion& damage,
                   std::vector<PixelRect>& rects, std::vector<bool>* unchanged);
  std::vector<Record> lastOpaque_, lastTransparent_;
  std::vector<bool> unchanged_;
};
