#pragma once
// WindowBlit: scales the changed parts of the render target to the window (scissored, with the same mapping
// as a whole blit, so the pixels are the same) and presents them.
//
// Where the window system can copy rectangles of the back buffer to the window without a swap and does not
// tell the back buffer's age (llvmpipe's GLX), the back buffer itself is the kept picture: only the changed
// parts are scaled into it and copied out, and buffers are never swapped. Otherwise the window's picture is
// kept in a texture of its own, and the back buffer gets from it what it misses by its age (without one,
// all of it) before the caller swaps. The very first frame goes straight to the back buffer, whole.
#include <cstdint>
#include <deque>
#include <vector>

#include "platform/render/damage_region.h"

class WindowBlit {
 public:
  WindowBlit() = default;
  ~WindowBlit();
  WindowBlit(const WindowBlit&) = delete;
  WindowBlit& operator=(const WindowBlit&) = delete;

  // From `targetFbo` (w × h, its colour in `targetTex`) to the window's framebuffer (dw × dh); `damage` is in target
  // pixels, `whole` scales everything. Returns the window pixels scaled.
  long long Blit(unsigned targetFbo, unsigned targetTex, int w, int h, int dw, int dh, const DamageRegion& damage,
                 bool whole);
  // Scales all of `targetFbo` into the bound draw framebuffer (dw × dh), as Blit does.
  void Scale(unsigned targetFbo, unsigned targetTex, int w, int h, int dw, int dh);
  // Before the first Blit, while the target is still being drawn: makes the GL driver build what the first
  // scale into the window needs, with a draw that covers no pixel.
  void Prepare(int w, int h, int dw, int dh);
  // All of `targetFbo` scaled to dw × dh as Scale does, read back bottom row first (RGBA).
  std::vector<uint8_t> ReadScaled(unsigned targetFbo, unsigned targetTex, int w, int h, int dw, int dh);
  // Shows the last Blit: true when it copied the changed parts to the window itself, false when the caller
  // swaps buffers to show the back buffer.
  bool Present();

 private:
  bool Ensure(int dw, int dh);
  void Release();
  enum Kind { kLinear, kFetch };  // a scaling quad, a 1:1 copy
  // The target scaled into `rects` of the bound draw framebuffer; the driver's blit when no program links.
  void ScaleRects(unsigned targetFbo, unsigned targetTex, int w, int h, int dw, int dh,
                  const std::vector<PixelRect>& rects);
  // Draws `srcTex` over the bound draw framebuffer (dw × dh) inside `rects`; false without the program.
  bool Draw(Kind kind, unsigned srcTex, int dw, int dh, const std::vector<PixelRect>& rects);
  unsigned programs_[2] = {0, 0};
  bool built_[2] = {false, false};
  unsigned vao_ = 0, sampler_ = 0;
  static constexpr size_t kHistory = 3;  // frames of damage kept for the back buffer's age
  unsigned fbo_ = 0, tex_ = 0;
  int w_ = 0, h_ = 0;                 // of the kept picture (texture or back buffer)
  std::deque<DamageRegion> history_;  // window damage of the last frames, the newest first
  int blits_ = 0;                     // frames scaled, before the mode is chosen
  int swapped_ = 0;                   // frames presented by a swap, before the mode is chosen
  bool chosen_ = false, subBuffer_ = false;
  std::vector<PixelRect> present_;  // of the back buffer, to copy to the window
};
