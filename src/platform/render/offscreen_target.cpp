/*
 * Creates the framebuffer, texture and depth buffer on the first Ensure and respecifies the same
 * three objects when the size changes. Creation and destruction both need the GL context current.
 */
#include "platform/render/offscreen_target.h"

#include <epoxy/gl.h>

OffscreenTarget::~OffscreenTarget() {
  if (fbo_) glDeleteFramebuffers(1, &fbo_);
  if (color_) glDeleteTextures(1, &color_);
  if (depth_) glDeleteRenderbuffers(1, &depth_);
}

void OffscreenTarget::SpecifyColor(int w, int h) {
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_BGRA, GL_UNSIGNED_BYTE, nullptr);
}

// The completeness result is kept with the size, so a failed size keeps returning false without a
// retry until another is asked for. Only a remake leaves the framebuffer bound.
bool OffscreenTarget::Ensure(int w, int h, bool* remade) {
  const bool same = fbo_ && w == w_ && h == h_;
  if (remade) *remade = !same;
  if (same) return complete_;
  if (!fbo_) {
    glGenFramebuffers(1, &fbo_);
    glGenTextures(1, &color_);
    glGenRenderbuffers(1, &depth_);
  }
  glBindTexture(GL_TEXTURE_2D, color_);
  SpecifyColor(w, h);
  // The default minifying filter expects mipmaps, and only level 0 exists here.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glBindRenderbuffer(GL_RENDERBUFFER, depth_);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, w, h);
  glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, color_, 0);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth_);
  w_ = w;
  h_ = h;
  complete_ = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  return complete_;
}
