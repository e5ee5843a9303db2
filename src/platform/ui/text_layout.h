#pragma once
// Text layout: rich text broken into lines (by LineBreaker: at spaces, between Japanese characters, with
// kinsoku and balanced lines), aligned in a box.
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
  float scale = 1;               // every size, the markup's too, is multiplied by this (fitting a text to its box)
  float markupSize = 0;          // >0: <size=N> means N * fontSize / markupSize (the size the markup was written for)
  bool balance = true;           // lines of a wrapped paragraph as even as the same number of lines allows
  bool shrinkLongWords = false;  // a word wider than the box is drawn smaller to fit instead of broken
  bool code = false;             // the whole text in the code face
  bool operator==(const TextLayoutParams&) const = default;
};

struct LaidGlyph {
  char32_t cp;
  float x, y;  // pen position on the baseline
  float size;
  uint16_t style;
  bool bold;
  bool code;  // drawn from the code face
};

struct TextLayout {
  std::vector<LaidGlyph> glyphs;  // visible glyphs only (no spaces or line breaks)
  int lineCount = 0;
  float contentWidth = 0;   // the widest line
  float contentHeight = 0;  // from the first line's top to the last line's bottom
  bool brokeWord = false;   // a word wider than the box was broken inside it
  bool shrankWord = false;  // a word wider than the box was drawn smaller (shrinkLongWords)
};

void LayoutText(Font& font, const RichText& text, const TextLayoutParams& params, TextLayout& out);
