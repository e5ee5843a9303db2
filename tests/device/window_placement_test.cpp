// Where the desktop window opens: fitted to the usable area keeping its aspect, a remembered frame position
// kept exactly, and a position on a display that is gone moved onto one that is there.
#include "platform/device/window_placement.h"

#include <gtest/gtest.h>

namespace {
// The sides add 2 columns and the top and bottom 21 rows, the same numbers the bounds checks add
// to r.w and r.h; change them together.
const FrameExtents kFrame{1, 1, 20, 1};
const PixelRect kLaptop{0, 0, 1366, 768};
const PixelRect kRight{1366, 0, 1920, 1080};

// x and y count only when remembered is true; the default cases pass 0, 0 and expect a centred
// window.
struct Case {
  const char* name;
  int w, h;
  bool remembered;
  int x, y;
  std::vector<PixelRect> displays;
  PixelRect expected;
};

// The expected position is the frame's corner, while the size leaves the frame out. On the tall
// screen that gives (1920 - 540 - 2) / 2 = 689 and (1200 - 960 - 21) / 2 = 109, rounded down.
TEST(WindowPlacement, FitsTheUsableAreaAndKeepsWhatFits) {
  const Case cases[] = {
      // 768 - 21 rows of frame leave 747: 540 x 960 scales to 420 x 747, centred.
      {"default on a laptop", 540, 960, false, 0, 0, {kLaptop}, {472, 0, 420, 747}},
      {"default on a tall screen", 540, 960, false, 0, 0, {{0, 0, 1920, 1200}}, {689, 109, 540, 960}},
      {"landscape fits as it is", 960, 540, false, 0, 0, {kLaptop}, {202, 103, 960, 540}},
      {"a panel takes the top", 540, 960, false, 0, 0, {{0, 32, 1366, 736}}, {481, 32, 402, 715}},
      {"remembered, kept exactly", 420, 747, true, 51, 0, {kLaptop}, {51, 0, 420, 747}},
      {"remembered on the second display", 540, 960, true, 1500, 40, {kLaptop, kRight}, {1500, 40, 540, 960}},
      {"second display gone: clamped onto the first", 540, 960, true, 1500, 40, {kLaptop}, {944, 0, 420, 747}},
      {"hanging off the bottom", 420, 747, true, 100, 300, {kLaptop}, {100, 0, 420, 747}},
      {"far off every display", 400, 400, true, -9000, -9000, {kLaptop}, {0, 0, 400, 400}},
      {"no display known: as asked", 540, 960, true, 5, 6, {}, {5, 6, 540, 960}},
  };
  for (const Case& c : cases) {
    const PixelRect r = WindowPlacement::Place(c.w, c.h, c.remembered, c.x, c.y, c.displays, kFrame);
    EXPECT_EQ(r.x, c.expected.x) << c.name;
    EXPECT_EQ(r.y, c.expected.y) << c.name;
    EXPECT_EQ(r.w, c.expected.w) << c.name;
    EXPECT_EQ(r.h, c.expected.h) << c.name;
    // With no display there is no area to stay inside, and indexing the empty list would be
    // invalid.
    if (!c.displays.empty()) {
      // The lookup takes the outer rectangle, frame included. std::max turns a negative index into
      // the first display.
      const PixelRect& u = c.displays[std::max(0, WindowPlacement::BestDisplay(
                                                      {r.x, r.y, r.w + 2, r.h + 21}, c.displays))];
      EXPECT_GE(r.x, u.x) << c.name;
      EXPECT_GE(r.y, u.y) << c.name;
      EXPECT_LE(r.x + r.w + 2, u.x + u.w) << c.name;
      EXPECT_LE(r.y + r.h + 21, u.y + u.h) << c.name;
    }
  }
}

TEST(WindowPlacement, ASavedPlacementOpensAtTheSamePlaceEveryTime) {
  PixelRect r = WindowPlacement::Place(540, 960, false, 0, 0, {kLaptop}, kFrame);
  // Each result is the next start's saved placement, as over five restarts. Confusing the frame's
  // corner with the content's would shift the window at each start and fail here.
  for (int start = 0; start < 5; ++start) {
    const PixelRect again = WindowPlacement::Place(r.w, r.h, true, r.x, r.y, {kLaptop}, kFrame);
    EXPECT_EQ(again.x, r.x);
    EXPECT_EQ(again.y, r.y);
    EXPECT_EQ(again.w, r.w);
    EXPECT_EQ(again.h, r.h);
    r = again;
  }
}
}  // namespace
