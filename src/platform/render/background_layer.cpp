#include "platform/render/background_layer.h"

#include <epoxy/gl.h>

#include <algorithm>

void BackgroundLayer::Choose(const DrawPreparation& prep, const FrameKey& key, const std::vector<bool>& unchanged) {
  const std::vector<PreparedDraw>& opaque = prep.opaque;
  in_.assign(opaque.size(), false);
  for (size_t i = 0; i < opaque.size() && i < unchanged.size(); ++i) in_[i] = unchanged[i];
  // A draw may move ahead of a draw left out that came before it only when it lies wholly behind it;
  // dropping one can exclude others.
  for (bool changed = true; changed;) {
    changed = false;
    float frontmostOut = -1e30f;  // of the draws left out so far in the original order
    for (size_t i = 0; i < opaque.size(); ++i) {
      if (in_[i] && opaque[i].nearest <= frontmostOut + 1e-3f) {
        in_[i] = false;
        changed = true;
      }
      if (!in_[i]) frontmostOut = std::max(frontmostOut, opaque[i].farthest);
    }
  }
  std::swap(key_, lastKey_);
  key_.assign(key.data(), key.data() + prep.sceneKeyEnd);  // the target, the clear colour, camera and lights
  count_ = 0;
  for (size_t i = 0; i < opaque.size(); ++i) {
    if (!in_[i]) continue;
    ++count_;
    key_.insert(key_.end(), key.data() + opaque[i].keyBegin, key.data() + opaque[i].keyEnd);
  }
}

bool BackgroundLayer::Ready(int w, int h, const std::function<void()>& drawLayer) {
  if (count_ == 0) return false;
  if (valid_ && w == target_.width() && h == target_.height() && keptKey_ == key_) return true;
  if (key_ != lastKey_) return false;
  if (!target_.Ensure(w, h)) return false;
  glBindFramebuffer(GL_FRAMEBUFFER, target_.fbo());
  glViewport(0, 0, w, h);
  drawLayer();
  keptKey_ = key_;
  valid_ = true;
  return true;
}

void BackgroundLayer::CopyInto(unsigned fbo, const PixelRect& r) const {
  glBindFramebuffer(GL_READ_FRAMEBUFFER, target_.fbo());
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, fbo);
  // Unscissored, an unscaled blit between equal formats is a plain copy of memory for a software driver
  // instead of a drawn quad; the rectangle is the scissor's anyway.
  const GLboolean scissored = glIsEnabled(GL_SCISSOR_TEST);
  glDisable(GL_SCISSOR_TEST);
  glBlitFramebuffer(r.x0, r.y0, r.x1, r.y1, r.x0, r.y0, r.x1, r.y1, GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT,
                    GL_NEAREST);
  if (scissored) glEnable(GL_SCISSOR_TEST);
}
