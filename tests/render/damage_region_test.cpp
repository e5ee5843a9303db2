#include "platform/render/damage_region.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

// Large enough that rectangles far apart stay apart (the region merges what adds little area).
constexpr int kSize = 256;

// How many times each pixel of the target lies in the rectangles.
std::vector<int> Coverage(const std::vector<PixelRect>& rects) {
  std::vector<int> n(kSize * kSize, 0);
  for (const PixelRect& r : rects) {
    for (int y = r.y0; y < r.y1; ++y)
      for (int x = r.x0; x < r.x1; ++x) ++n[y * kSize + x];
  }
  return n;
}

// The region keeps every added pixel, and its disjoint rectangles hold each of them exactly once, whatever
// the region kept overlapping: crossing bars, nested, touching and scattered rectangles, and pseudo-random
// sets of every size.
TEST(DamageRegion, DisjointRectanglesCoverEachDamagedPixelOnce) {
  std::vector<std::vector<PixelRect>> cases = {
      {{40, 0, 80, 256}, {0, 120, 256, 160}},                     // a cross: the union would add much
      {{0, 0, 160, 160}, {40, 40, 80, 80}},                       // nested
      {{0, 0, 40, 40}, {40, 0, 80, 40}},                          // touching
      {{0, 0, 16, 16}, {240, 240, 256, 256}, {0, 240, 16, 256}},  // scattered corners
      {{20, 20, 240, 32}, {20, 20, 32, 240}, {228, 20, 240, 240}, {20, 228, 240, 240}, {120, 120, 136, 136}},
      {{-10, -10, 20, 20}, {250, 100, 300, 120}},  // clipped by the target
  };
  unsigned seed = 12345;
  auto next = [&](int n) {
    seed = seed * 1103515245u + 12345u;
    return static_cast<int>((seed >> 16) % static_cast<unsigned>(n));
  };
  for (int k = 0; k < 300; ++k) {
    std::vector<PixelRect> rects;
    for (int i = 0, count = 1 + next(9); i < count; ++i) {
      const int x = next(kSize), y = next(kSize);
      rects.push_back({x, y, x + 1 + next(120), y + 1 + next(120)});
    }
    cases.push_back(rects);
  }
  int overlapping = 0;  // cases where the kept rectangles overlap, which the test is about
  for (size_t c = 0; c < cases.size(); ++c) {
    DamageRegion region({0, 0, kSize, kSize});
    for (const PixelRect& r : cases[c]) region.Add(r);
    std::vector<PixelRect> clipped;
    for (const PixelRect& r : cases[c]) clipped.push_back(r.Intersect({0, 0, kSize, kSize}));
    const std::vector<int> wanted = Coverage(clipped);
    const std::vector<int> kept = Coverage(region.rects());
    const std::vector<int> once = Coverage(region.disjoint());
    overlapping += std::any_of(kept.begin(), kept.end(), [](int n) { return n > 1; });
    for (size_t p = 0; p < kept.size(); ++p) {
      ASSERT_TRUE(wanted[p] == 0 || kept[p] > 0) << "case " << c << " lost pixel " << p % kSize << "," << p / kSize;
      ASSERT_EQ(once[p], kept[p] > 0 ? 1 : 0) << "case " << c << ", pixel " << p % kSize << "," << p / kSize;
    }
  }
  EXPECT_GT(overlapping, 20);
}

}  // namespace
