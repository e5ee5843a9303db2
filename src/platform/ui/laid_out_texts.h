#pragma once
// LaidOutTexts: what the canvases show in this frame, in drawing order, as automated checks need it: every
// visible text with its string, its rect, the box of ink its glyphs cover, the panel it sits on and the
// mask that clips it, and every visible panel (an image) that may cover what was drawn before it. Rects are
// in render pixels from the top-left, the pixels of a screenshot.
#include <string>
#include <vector>

#include "platform/engine/math.h"
#include "platform/engine/screen.h"

struct LaidOutText {
  std::string path;
  std::string text;   // as written, markup included
  std::string shown;  // the characters drawn, markup removed
  Rect rect, ink;
  Rect box;     // the nearest panel or button below it (the whole frame when none)
  Rect clip;    // the masks above it (the whole frame when none)
  Color color;  // of the plain style, with the alpha drawn
  int lines = 0;
  int order = 0;  // drawing order among texts and panels
};

struct LaidOutPanel {
  std::string path;
  Rect rect;
  float alpha = 1;  // drawn
  int order = 0;
};

struct LaidOutFrame {
  int width = 0, height = 0;  // render pixels
  std::vector<LaidOutText> texts;
  std::vector<LaidOutPanel> panels;
};

// Lays every canvas out and collects its texts and panels.
LaidOutFrame CollectLaidOutTexts();
