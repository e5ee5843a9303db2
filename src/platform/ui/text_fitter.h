#pragma once
// TextFitter: a text laid out at the largest size that fits its box. It shrinks the whole text (its markup
// sizes too) down to a readable minimum; a one-line caption that still does not fit may then take more lines,
// at the largest size that fits that way. A text that fits nowhere is laid out at the minimum.
#include "platform/ui/text_layout.h"

class Font;

class TextFitter {
 public:
  // Lays `text` out in `out` and returns the scale it chose (1: the text's own size; p.scale is ignored).
  static float Fit(Font& font, const RichText& text, TextLayoutParams p, float minFontSize, TextLayout& out);
  // Whether a layout fits its box: no line wider, no more height, and no word broken inside.
  static bool Fits(const TextLayout& l, const TextLayoutParams& p);
};
