#pragma once
// TextFitter: a text laid out at the largest size that fits its box. It shrinks the whole text (its markup
// sizes too) down to a readable minimum; a one-line caption that still does not fit may then take more lines,
// at the largest size that fits that way. A text that fits nowhere is laid out at the minimum.
// With `joinLines`, a caption written as several short lines for a narrow button may have neighbouring lines
// joined (with a space, or none between Japanese characters) when fewer, longer lines let it be larger.
#include "platform/ui/text_layout.h"

class Font;

class TextFitter {
 public:
  // Lays `text` out in `out` and returns the scale it chose (1: the text's own size; p.scale is ignored).
  static float Fit(Font& font, const RichText& text, TextLayoutParams p, float minFontSize, TextLayout& out,
                   bool joinLines = false);
  // The text with the line breaks after the lines whose bit is set in `joins` (bit 0: after the first line)
  // joined.
  static RichText JoinLines(const RichText& text, unsigned joins);
  // Whether a layout fits its box: no line wider, no more height, and no word broken inside.
  static bool Fits(const TextLayout& l, const TextLayoutParams& p);
};
