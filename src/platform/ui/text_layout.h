#pragma once
// Text layout: rich text broken into lines (at spaces, and between Japanese characters), aligned in a box.
// Runs headless: it needs the font's metrics only. Units are canvas units; positions are relative to the
// box's top-left corner with y up (so lines go to negative y).
#include <vector>

#include "platform/ui/rich_text.h"

class Font;

enum class TextAnchor {
  UpperLeft,
  UpperCenter,
  UpperRight,
  MiddleLeft,
  MiddleCenter,
  MiddleRight,
  LowerLeft,
  LowerCenter,
  LowerRight,
};

struct TextLayoutParams {
  float fontSize = 40;
  float lineSpacing = 1;  // multiple of the font's line height
  TextAnchor alignment = TextAnchor::UpperLeft;
  bool wrap = true;  // break lines that do not fit the width
  float width = 0, height = 0;
};

struct LaidGlyph {
  char32_t cp;
  float x, y;  // pen position on the baseline
  float size;
  uint16_t style;
  bool bold;
};

struct TextLayout {
  std::vector<LaidGlyph> glyphs;  // visible glyphs only (no spaces or line breaks)
  int lineCount = 0;
  float contentWidth = 0;   // the widest line
  float contentHeight = 0;  // from the first line's top to the last line's bottom
};

void LayoutText(Font& font, const RichText& text, const TextLayoutParams& params, TextLayout& out);
