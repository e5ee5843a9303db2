#pragma once
// WindowPlacement: where and how large the desktop window opens. Positions are those of the window's outer
// frame (its title bar's top-left corner, as the window manager places it), so a position saved at quit
// puts the window back exactly where it was; the client area sits `frame` inside it. The window always
// fits the usable area of the display it opens on (without panels and docks): the requested size is
// scaled down keeping its aspect, and a remembered position whose display is gone moves onto one there.
#include <vector>

struct PixelRect {
  int x = 0, y = 0, w = 0, h = 0;
};

struct FrameExtents {
  int left = 0, right = 0, top = 0, bottom = 0;
};

class WindowPlacement {
 public:
  // Room for the window manager's frame before the window exists and its frame can be measured.
  static constexpr FrameExtents kAssumedFrame{2, 2, 32, 2};

  // `framePos` false: no remembered position (centre on the first display). The result is the client area's
  // size and the frame's top-left corner.
  static PixelRect Place(int width, int height, bool framePos, int frameX, int frameY,
                         const std::vector<PixelRect>& usable, const FrameExtents& frame);
  // The index of the usable area the framed window overlaps most (-1 when it overlaps none).
  static int BestDisplay(const PixelRect& framed, const std::vector<PixelRect>& usable);
};
