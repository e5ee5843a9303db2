#pragma once
// Text: a string drawn in the game's one font (Font::Get) inside its rect, with rich-text tags (see rich_text.h),
// wrapping, alignment and line spacing. Sizes are canvas units. The layout is cached and redone only when the text, a
// setting or the rect's size changes.
#include <string>

#include "platform/ui/graphic.h"
#include "platform/ui/rich_text.h"
#include "platform/ui/text_layout.h"

class Text : public Graphic {
 public:
  // The player's text size for every text (1, 1.25 or 1.5). A text is drawn that much larger where its rect
  // holds it; one that would overflow is laid out smaller again, down to its own size, so nothing clips.
  static float scale() { return scale_; }
  static void SetScale(float s) { scale_ = s < 1 ? 1 : s; }

  std::string text;
  float fontSize = 40;
  TextAnchor alignment = TextAnchor::UpperLeft;
  bool wrap = true;  // off: lines run past the rect's sides
  float lineSpacing = 1;
  bool richText = true;
  // Fitting: with bestFit the text shrinks (to minFontSize, 0.6 of its size when 0) and then wraps to fit
  // its rect; see TextFitter.
  bool bestFit = false;
  float minFontSize = 0;
  // The size this text's <size=N> markup was written for (0: N is absolute); see TextLayoutParams.
  float markupSize = 0;
  bool shrinkLongWords = false;  // a word wider than the rect is drawn smaller instead of broken
  bool code = false;             // the code face (monospaced) for the whole text
  bool joinLines = false;        // with bestFit: short lines may be joined when that lets the text be larger

  // The scale the last layout chose (below 1 when bestFit shrank the text).
  float fittedScale() { return layout(), fittedScale_; }

  // The layout for the rect's current size.
  const TextLayout& layout();
  const RichText& parsed();
  // The height the text needs at the rect's current width, and the width of its longest line.
  float preferredHeight() { return layout().contentHeight; }
  float preferredWidth();

  void Populate(const UiPaint& paint) override;
  // Texts take hits on their whole rect, like any graphic.

 private:
  RichText rich_;
  TextLayout layout_;
  // What the cached layout was made from.
  std::string laidText_;
  TextLayoutParams laidParams_{};
  bool laidRich_ = true;
  bool laidFit_ = false, laidJoin_ = false;
  float laidMin_ = 0, fittedScale_ = 1;
  bool valid_ = false;
  float laidRequest_ = 0;  // fontSize × scale the layout was made for
  static inline float scale_ = 1;
};
