#include "platform/render/window_blit.h"

#include <epoxy/gl.h>

#include <cmath>

#include "platform/render/gl_window_buffer.h"

WindowBlit::~WindowBlit() {
  Release();
}

void WindowBlit::Release() {
  if (fbo_) glDeleteFramebuffers(1, &fbo_);
  if (tex_) glDeleteTextures(1, &tex_);
  fbo_ = tex_ = 0;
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
  present_.clear();
  if (dw <= 0 || dh <= 0) return 0;
  // The age is known only once a frame has been swapped. After a swap the back buffer's content is
  // undefined, so the first frame without one is drawn whole.
  if (!chosen_ && swapped_ > 0) {
    chosen_ = true;
    subBuffer_ = GlBackBufferAge() == 0 && GlCanCopySubBuffer();
    if (subBuffer_) {
      Release();
      history_.clear();
      w_ = h_ = 0;
    }
  }
  if (subBuffer_) {
    whole = whole || w_ != dw || h_ != dh;
    w_ = dw;
    h_ = dh;
  } else {
    whole = Ensure(dw, dh) || whole;
  }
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
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, subBuffer_ ? 0 : fbo_);
  for (const PixelRect& r : now.rects()) {
    glScissor(r.x0, r.y0, r.x1 - r.x0, r.y1 - r.y0);
    glBlitFramebuffer(0, 0, w, h, 0, 0, dw, dh, GL_COLOR_BUFFER_BIT, GL_LINEAR);
  }
  glDisable(GL_SCISSOR_TEST);
  const long long scaled = now.area();
  if (subBuffer_) {
    present_ = now.rects();
    return scaled;
  }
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

bool WindowBlit::Present() {
  if (!subBuffer_) {
    ++swapped_;
    return false;
  }
  for (const PixelRect& r : present_) GlCopySubBuffer(r.x0, r.y0, r.x1 - r.x0, r.y1 - r.y0);
  present_.clear();
  return true;
}
