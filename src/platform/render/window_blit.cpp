#include "platform/render/window_blit.h"

#include <epoxy/gl.h>

#include <cmath>

#include "platform/render/gl_buffer_age.h"

WindowBlit::~WindowBlit() {
  if (fbo_) glDeleteFramebuffers(1, &fbo_);
  if (tex_) glDeleteTextures(1, &tex_);
}

bool WindowBlit::Ensure(int dw, int dh) {
  if (fbo_ && w_ == dw && h_ == dh) return false;
  if (!fbo_) {
    glGenFramebuffers(1, &fbo_);
    glGenTextures(1, &tex_);
  }
  glBindTexture(GL_TEXTURE_2D, tex_);
  // BGRA as the window's buffer is laid out, so the driver may copy instead of converting.
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, dw, dh, 0, GL_BGRA, GL_UNSIGNED_BYTE, nullptr);
  glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, tex_, 0);
  w_ = dw;
  h_ = dh;
  return true;
}

long long WindowBlit::Blit(unsigned targetFbo, int w, int h, int dw, int dh, const DamageRegion& damage, bool whole) {
  if (dw <= 0 || dh <= 0) return 0;
  whole = Ensure(dw, dh) || whole;
  const PixelRect all{0, 0, dw, dh};
  DamageRegion now(all);
  const double sx = static_cast<double>(dw) / w, sy = static_cast<double>(dh) / h;
  // A window pixel filters the target pixels around where it samples: one more on each side.
  for (const PixelRect& r : damage.rects()) {
    now.Add({static_cast<int>(std::floor((r.x0 - 1) * sx)) - 1, static_cast<int>(std::floor((r.y0 - 1) * sy)) - 1,
             static_cast<int>(std::ceil((r.x1 + 1) * sx)) + 1, static_cast<int>(std::ceil((r.y1 + 1) * sy)) + 1});
  }
  if (whole) {
    now.AddAll();
    history_.clear();
  }
  glEnable(GL_SCISSOR_TEST);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, targetFbo);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, fbo_);
  for (const PixelRect& r : now.rects()) {
    glScissor(r.x0, r.y0, r.x1 - r.x0, r.y1 - r.y0);
    glBlitFramebuffer(0, 0, w, h, 0, 0, dw, dh, GL_COLOR_BUFFER_BIT, GL_LINEAR);
  }
  glDisable(GL_SCISSOR_TEST);
  const long long scaled = now.area();
  history_.push_front(std::move(now));
  if (history_.size() > kHistory) history_.pop_back();
  const int age = GlBackBufferAge();
  DamageRegion copy(all);
  if (age <= 0 || static_cast<size_t>(age) > history_.size()) {
    copy.AddAll();
  } else {
    for (int a = 0; a < age; ++a) copy.AddRegion(history_[a]);
  }
  glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo_);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
  for (const PixelRect& r : copy.rects()) {
    glBlitFramebuffer(r.x0, r.y0, r.x1, r.y1, r.x0, r.y0, r.x1, r.y1, GL_COLOR_BUFFER_BIT, GL_NEAREST);
  }
  return scaled;
}
