#pragma once
// WindowBlit: scales the changed parts of the render target to the window (scissored, with the same mapping
// as a whole blit, so the pixels are the same) and presents them.
//
// Where the window system can copy rectangles of the back buffer to the window without a swap and does not
// tell the back buffer's age (llvmpipe's GLX), the back buffer itself is the kept picture: only the changed
// parts are scaled into it and copied out, and buffers are never swapped. Otherwise the window's picture is
// kept in a texture of its own, and the back buffer gets from it what it misses by its age (without one,
// all of it) before the caller swaps.
#include <deque>
#include <vector>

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
  // Shows the last Blit: true when it copied the changed parts to the window itself, false when the caller
  // swaps buffers to show the back buffer.
  bool Present();

 private:
  bool Ensure(int dw, int dh);
  void Release();
  static constexpr size_t kHistory = 3;  // frames of damage kept for the back buffer's age
  unsigned fbo_ = 0, tex_ = 0;
  int w_ = 0, h_ = 0;                 // of the kept picture (texture or back buffer)
  std::deque<DamageRegion> history_;  // window damage of the last frames, the newest first
  int swapped_ = 0;                   // frames presented by a swap, before the mode is chosen
  bool chosen_ = false, subBuffer_ = false;
  std::vector<PixelRect> present_;  // of the back buffer, to copy to the window
};
