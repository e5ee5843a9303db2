#include "platform/device/window_placement.h"

#include <algorithm>
#include <cmath>

namespace {
long long Overlap(const PixelRect& a, const PixelRect& b) {
  const long long w = std::min(a.x + a.w, b.x + b.w) - std::max(a.x, b.x);
  const long long h = std::min(a.y + a.h, b.y + b.h) - std::max(a.y, b.y);
  return w > 0 && h > 0 ? w * h : 0;
}
}  // namespace

int WindowPlacement::BestDisplay(const PixelRect& framed, const std::vector<PixelRect>& usable) {
  int best = -1;
  long long most = 0;
  for (size_t i = 0; i < usable.size(); ++i) {
    const long long o = Overlap(framed, usable[i]);
    if (o > most) {
      most = o;
      best = static_cast<int>(i);
    }
  }
  return best;
}

PixelRect WindowPlacement::Place(int width, int height, bool framePos, int frameX, int frameY,
                                 const std::vector<PixelRect>& usable, const FrameExtents& frame) {
  PixelRect r{frameX, frameY, std::max(width, 1), std::max(height, 1)};
  if (usable.empty()) return r;  // nothing known about the displays: as asked
  const int fw = frame.left + frame.right, fh = frame.top + frame.bottom;
  int display = 0;
  if (framePos) {
    const int found = BestDisplay({frameX, frameY, r.w + fw, r.h + fh}, usable);
    if (found >= 0) display = found;
  }
  const PixelRect& u = usable[display];
  // Scale down, never up, keeping the aspect: a portrait window stays portrait on a short screen.
  const double scale = std::min({1.0, static_cast<double>(u.w - fw) / r.w, static_cast<double>(u.h - fh) / r.h});
  if (scale < 1.0) {
    r.w = std::clamp(static_cast<int>(std::lround(r.w * scale)), 1, std::max(1, u.w - fw));
    r.h = std::clamp(static_cast<int>(std::lround(r.h * scale)), 1, std::max(1, u.h - fh));
  }
  if (!framePos) {
    r.x = u.x + (u.w - (r.w + fw)) / 2;
    r.y = u.y + (u.h - (r.h + fh)) / 2;
  }
  // The whole frame inside the usable area, title bar first when it cannot be.
  r.x = std::max(u.x, std::min(r.x, u.x + u.w - (r.w + fw)));
  r.y = std::max(u.y, std::min(r.y, u.y + u.h - (r.h + fh)));
  return r;
}
