/*
 * Keeps the damage as a short list of clipped rectangles that may overlap. Each addition is
 * followed by a merge that joins the cheapest pair until joining no longer pays, while
 * non-overlapping pieces are cut only on request, from a copy. Inverted rectangles count as empty
 * with zero area, which the intersection and area sums rely on.
 */
#include "platform/render/damage_region.h"

#include <algorithm>

PixelRect PixelRect::Union(const PixelRect& o) const {
  // An empty rectangle still has coordinates, which would stretch the result.
  if (empty()) return o;
  if (o.empty()) return *this;
  return {std::min(x0, o.x0), std::min(y0, o.y0), std::max(x1, o.x1), std::max(y1, o.y1)};
}

PixelRect PixelRect::Intersect(const PixelRect& o) const {
  return {std::max(x0, o.x0), std::max(y0, o.y0), std::min(x1, o.x1), std::min(y1, o.y1)};
}

void PixelRect::Subtract(const PixelRect& o, std::vector<PixelRect>& out) const {
  const PixelRect i = Intersect(o);
  if (i.empty()) {
    if (!empty()) out.push_back(*this);
    return;
  }
  // The strips below and above take the full width, the side pieces only the overlap's height, so
  // no corner appears twice. Cutting (4,4)-(6,6) from (0,0)-(10,10) leaves areas 40, 40, 8 and 8.
  for (const PixelRect& p : {PixelRect{x0, y0, x1, i.y0}, PixelRect{x0, i.y1, x1, y1}, PixelRect{x0, i.y0, i.x0, i.y1},
                             PixelRect{i.x1, i.y0, x1, i.y1}}) {
    if (!p.empty()) out.push_back(p);
  }
}

std::vector<PixelRect> DamageRegion::disjoint() const {
  std::vector<PixelRect> out, pieces, rest;
  for (const PixelRect& r : rects_) {
    pieces.assign(1, r);
    // Only what no earlier rectangle covers survives these cuts.
    for (const PixelRect& o : out) {
      rest.clear();
      for (const PixelRect& p : pieces) p.Subtract(o, rest);
      pieces.swap(rest);
    }
    out.insert(out.end(), pieces.begin(), pieces.end());
  }
  return out;
}

long long DamageRegion::area() const {
  long long a = 0;
  for (const PixelRect& r : rects_) a += r.area();
  return a;
}

bool DamageRegion::Intersects(const PixelRect& r) const {
  return std::any_of(rects_.begin(), rects_.end(), [&](const PixelRect& d) { return d.Intersects(r); });
}

void DamageRegion::Add(PixelRect r) {
  r = r.Intersect(bounds_);
  if (r.empty()) return;
  rects_.push_back(r);
  Merge();
}

// Two rectangles become their union when it costs at most a small strip more than both (a scissored pass
// has a fixed cost too), or when there are too many.
void DamageRegion::Merge() {
  constexpr long long kSlack = 64 * 64;
  for (bool merged = true; merged;) {
    merged = false;
    size_t bi = 0, bj = 0;
    long long best = -1;
    for (size_t i = 0; i < rects_.size(); ++i) {
      for (size_t j = i + 1; j < rects_.size(); ++j) {
        const PixelRect& a = rects_[i];
        const PixelRect& b = rects_[j];
        const long long overlap = a.Intersect(b).area();
        // Pixels the union would add that neither covers: two 100 x 100 squares 10 apart side by
        // side cost 1000, under the slack, so they merge.
        const long long extra = a.Union(b).area() - (a.area() + b.area() - overlap);
        if (best < 0 || extra < best) {
          best = extra;
          bi = i;
          bj = j;
        }
      }
    }
    // With a single rectangle best stays -1 and the loop ends. Since bi < bj, the erase leaves the
    // union in place.
    if (best >= 0 && (best <= kSlack || rects_.size() > kMaxRects)) {
      rects_[bi] = rects_[bi].Union(rects_[bj]);
      rects_.erase(rects_.begin() + static_cast<long>(bj));
      merged = true;
    }
  }
}
