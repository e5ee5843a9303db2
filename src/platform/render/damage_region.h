#pragma once
// DamageRegion: the parts of the render target that changed since the last frame, as a few pixel
// rectangles (origin bottom-left, half-open). Added rectangles are merged while that adds little area, and
// always once there are more than kMaxRects, so redrawing the region stays a handful of scissored passes.
#include <cstddef>
#include <vector>

struct PixelRect {
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  bool empty() const { return x1 <= x0 || y1 <= y0; }
  long long area() const { return empty() ? 0 : static_cast<long long>(x1 - x0) * (y1 - y0); }
  PixelRect Union(const PixelRect& o) const;
  PixelRect Intersect(const PixelRect& o) const;
  bool Intersects(const PixelRect& o) const { return !Intersect(o).empty(); }
  // The parts of this rectangle outside `o`: up to four rectangles, none overlapping.
  void Subtract(const PixelRect& o, std::vector<PixelRect>& out) const;
  bool operator==(const PixelRect&) const = default;
};

class DamageRegion {
 public:
  static constexpr size_t kMaxRects = 4;
  // The whole target: `bounds` clips every added rectangle.
  explicit DamageRegion(PixelRect bounds = {}) : bounds_(bounds) {}
  void Reset(PixelRect bounds) {
    bounds_ = bounds;
    rects_.clear();
  }
  void Add(PixelRect r);
  void AddAll() { Add(bounds_); }
  void AddRegion(const DamageRegion& o) {
    for (const PixelRect& r : o.rects_) Add(r);
  }
  bool empty() const { return rects_.empty(); }
  bool whole() const { return rects_.size() == 1 && rects_[0] == bounds_; }
  // May overlap each other.
  const std::vector<PixelRect>& rects() const { return rects_; }
  // The same pixels as rects(), each in exactly one rectangle: for drawing that blends, where a pixel
  // drawn twice would come out wrong.
  std::vector<PixelRect> disjoint() const;
  const PixelRect& bounds() const { return bounds_; }
  long long area() const;
  bool Intersects(const PixelRect& r) const;

 private:
  void Merge();
  PixelRect bounds_;
  std::vector<PixelRect> rects_;
};
