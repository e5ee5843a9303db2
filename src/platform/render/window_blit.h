#pragma once
// WindowBlit: the window's picture at the window's size, kept between frames. The changed parts of the
// render target are scaled into it (scissored, with the same mapping as a whole blit, so the pixels are
// the same), and the window's back buffer gets from it what it misses by its age: without one (llvmpipe's
// GLX reports none) that is all of it, but a copy of equal size costs far less than the filtered blit.
#include <deque>

#include "platform/render/damage_region.h"

class WindowBlit {
 public:
  WindowBlit() = default;
  ~WindowBlit();
  WindowBlit(const WindowBlit&) = delete;
  WindowBlit& operator=(const WindowBlit&) = delete;

  // From `targetFbo` (w × h) to the window's framebuffer (dw × dh); `damage` is in target pixels, `whole`
  // scales everything. Returns the window pixels scaled.
  long long Blit(unsigned targetFbo, int w, int h, int dw, int dh, const DamageRegion& damage, bool whole);

 private:
  bool Ensure(int dw, int dh);
  static constexpr size_t kHistory = 3;  // frames of damage kept for the back buffer's age
  unsigned fbo_ = 0, tex_ = 0;
  int w_ = 0, h_ = 0;
  std::deque<DamageRegion> history_;  // window damage of the last frames, the newest first
};
