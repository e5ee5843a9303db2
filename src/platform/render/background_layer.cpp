#include "platform/render/background_layer.h"

#include <epoxy/gl.h>

#include <algorithm>

BackgroundLayer::~BackgroundLayer() {
  if (fbo_) glDeleteFramebuffers(1, &fbo_);
  if (color_) glDeleteTextures(1, &color_);
  if (depth_) glDeleteRenderbuffers(1, &depth_);
}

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

bool BackgroundLayer::Allocate(int w, int h) {
  if (fbo_ && w == w_ && h == h_) return true;
  if (!fbo_) {
    glGenFramebuffers(1, &fbo_);
    glGenTextures(1, &color_);
    glGenRenderbuffers(1, &depth_);
  }
  glBindTexture(GL_TEXTURE_2D, color_);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  glBindRenderbuffer(GL_RENDERBUFFER, depth_);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, w, h);
  glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, color_, 0);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth_);
  w_ = w;
  h_ = h;
  valid_ = false;
  return glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
}

bool BackgroundLayer::Ready(int w, int h, const std::function<void()>& drawLayer) {
  if (count_ == 0) return false;
  if (valid_ && w == w_ && h == h_ && keptKey_ == key_) return true;
  if (key_ != lastKey_) return false;
  if (!Allocate(w, h)) return false;
  glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
  glViewport(0, 0, w, h);
  drawLayer();
  keptKey_ = key_;
  valid_ = true;
  return true;
}

void BackgroundLayer::CopyInto(unsigned fbo, const PixelRect& r) const {
  glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo_);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, fbo);
  // Unscissored, an unscaled blit between equal formats is a plain copy of memory for a software driver
  // instead of a drawn quad; the rectangle is the scissor's anyway.
  const GLboolean scissored = glIsEnabled(GL_SCISSOR_TEST);
  glDisable(GL_SCISSOR_TEST);
  glBlitFramebuffer(r.x0, r.y0, r.x1, r.y1, r.x0, r.y0, r.x1, r.y1, GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT,
                    GL_NEAREST);
  if (scissored) glEnable(GL_SCISSOR_TEST);
}
