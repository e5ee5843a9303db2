#include "platform/render/window_blit.h"

#include <epoxy/gl.h>

#include <cmath>

#include "platform/render/gl_program.h"
#include "platform/render/gl_window_buffer.h"
#include "platform/render/offscreen_target.h"

namespace {
// Drawn quads instead of glBlitFramebuffer: a software driver builds an internal shader for each kind of
// blit afresh in every run (a tenth of a second in the first frame), while these programs come from the
// driver's shader cache. The linear quad samples where the driver's own scaled blit does, so the pixels are
// the same.
constexpr const char* kVertex = R"(#version 330 core
out vec2 vUv;
void main() {
  vec2 p = vec2(gl_VertexID & 1, gl_VertexID >> 1);
  vUv = p;
  gl_Position = vec4(p * 2.0 - 1.0, 0.0, 1.0);
}
)";
constexpr const char* kScale = R"(#version 330 core
uniform sampler2D uSrc;
in vec2 vUv;
out vec4 oColor;
void main() { oColor = texture(uSrc, vUv); }
)";
constexpr const char* kCopy = R"(#version 330 core
uniform sampler2D uSrc;
out vec4 oColor;
void main() { oColor = texelFetch(uSrc, ivec2(gl_FragCoord.xy), 0); }
)";
}  // namespace

WindowBlit::~WindowBlit() {
  Release();
  for (unsigned p : programs_) {
    if (p) glDeleteProgram(p);
  }
  if (vao_) glDeleteVertexArrays(1, &vao_);
  if (sampler_) glDeleteSamplers(1, &sampler_);
}

void WindowBlit::Release() {
  if (fbo_) glDeleteFramebuffers(1, &fbo_);
  if (tex_) glDeleteTextures(1, &tex_);
  fbo_ = tex_ = 0;
}

bool WindowBlit::Draw(Kind kind, unsigned srcTex, int dw, int dh, const std::vector<PixelRect>& rects) {
  unsigned& program = programs_[kind];
  if (!built_[kind]) {
    built_[kind] = true;
    program = GlLinkProgram(kVertex, kind == kLinear ? kScale : kCopy, "WindowBlit");
    if (program) {
      glUseProgram(program);
      glUniform1i(glGetUniformLocation(program, "uSrc"), 0);
    }
  }
  if (!program) return false;
  if (!vao_) glGenVertexArrays(1, &vao_);
  if (!sampler_) {
    glGenSamplers(1, &sampler_);
    glSamplerParameteri(sampler_, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glSamplerParameteri(sampler_, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glSamplerParameteri(sampler_, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glSamplerParameteri(sampler_, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  }
  glDisable(GL_BLEND);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glViewport(0, 0, dw, dh);
  glUseProgram(program);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, srcTex);
  glBindSampler(0, sampler_);
  glBindVertexArray(vao_);
  glEnable(GL_SCISSOR_TEST);
  for (const PixelRect& r : rects) {
    glScissor(r.x0, r.y0, r.x1 - r.x0, r.y1 - r.y0);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
  }
  glBindVertexArray(0);
  glBindSampler(0, 0);
  glBindTexture(GL_TEXTURE_2D, 0);  // the target's colour must not stay bound while the next frame draws into it
  return true;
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

void WindowBlit::ScaleRects(unsigned targetFbo, unsigned targetTex, int w, int h, int dw, int dh,
                            const std::vector<PixelRect>& rects) {
  if (!Draw(w == dw && h == dh ? kFetch : kLinear, targetTex, dw, dh, rects)) {
    glEnable(GL_SCISSOR_TEST);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, targetFbo);
    for (const PixelRect& r : rects) {
      glScissor(r.x0, r.y0, r.x1 - r.x0, r.y1 - r.y0);
      glBlitFramebuffer(0, 0, w, h, 0, 0, dw, dh, GL_COLOR_BUFFER_BIT, GL_LINEAR);
    }
  }
  glDisable(GL_SCISSOR_TEST);
}

void WindowBlit::Scale(unsigned targetFbo, unsigned targetTex, int w, int h, int dw, int dh) {
  ScaleRects(targetFbo, targetTex, w, h, dw, dh, {PixelRect{0, 0, dw, dh}});
}

long long WindowBlit::Blit(unsigned targetFbo, unsigned targetTex, int w, int h, int dw, int dh,
                           const DamageRegion& damage, bool whole) {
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
  // The very first frame is shown whole whatever the mode turns out to be: it is scaled straight into
  // the back buffer, and the kept texture is made only when a later frame needs it.
  const bool direct = !chosen_ && blits_++ == 0;
  if (direct) {
    whole = true;
  } else if (subBuffer_) {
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
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, subBuffer_ || direct ? 0 : fbo_);
  ScaleRects(targetFbo, targetTex, w, h, dw, dh, now.rects());
  const long long scaled = now.area();
  if (subBuffer_) {
    present_ = now.rects();
    return scaled;
  }
  if (direct) return scaled;
  history_.push_front(std::move(now));
  if (history_.size() > kHistory) history_.pop_back();
  const int age = GlBackBufferAge();
  DamageRegion copy(all);
  if (age <= 0 || static_cast<size_t>(age) > history_.size()) {
    copy.AddAll();
  } else {
    for (int a = 0; a < age; ++a) copy.AddRegion(history_[a]);
  }
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
  if (!Draw(kFetch, tex_, dw, dh, copy.rects())) {
    glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo_);
    for (const PixelRect& r : copy.rects()) {
      glBlitFramebuffer(r.x0, r.y0, r.x1, r.y1, r.x0, r.y0, r.x1, r.y1, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    }
  }
  glDisable(GL_SCISSOR_TEST);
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

std::vector<uint8_t> WindowBlit::ReadScaled(unsigned targetFbo, unsigned targetTex, int w, int h, int dw, int dh) {
  GLuint tex = 0, fbo = 0;
  glGenTextures(1, &tex);
  glBindTexture(GL_TEXTURE_2D, tex);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, dw, dh, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  glGenFramebuffers(1, &fbo);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, fbo);
  glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, tex, 0);
  Scale(targetFbo, targetTex, w, h, dw, dh);
  std::vector<uint8_t> scaled(static_cast<size_t>(dw) * dh * 4);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, dw, dh, GL_RGBA, GL_UNSIGNED_BYTE, scaled.data());
  glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
  glDeleteFramebuffers(1, &fbo);
  glDeleteTextures(1, &tex);
  return scaled;
}

// A software driver compiles a program's code for each texture format and framebuffer it meets, at the first
// draw; drawing from the target would first wait until the target is drawn. A small texture of the target's
// format, not a power of two wide as the target is not, meets the same code without waiting, so it is built
// while the driver's threads draw the target. The window's back buffer is the framebuffer, as for the first
// frame's Blit.
void WindowBlit::Prepare(int w, int h, int dw, int dh) {
  if (blits_ > 0 || dw <= 0 || dh <= 0) return;
  GLuint tex = 0;
  glGenTextures(1, &tex);
  glBindTexture(GL_TEXTURE_2D, tex);
  OffscreenTarget::SpecifyColor(3, 1);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
  Draw(w == dw && h == dh ? kFetch : kLinear, tex, dw, dh, {PixelRect{0, 0, 0, 0}});
  glDisable(GL_SCISSOR_TEST);
  glDeleteTextures(1, &tex);
}
