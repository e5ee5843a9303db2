#include "platform/ui/text_fitter.h"

#include <algorithm>

namespace {
constexpr float kSlack = 0.5f;  // canvas units: rounding in the advances never counts as overflow
constexpr int kSteps = 7;       // halvings of the range of scales: within 1 % of the best size

// The largest scale in [lo, 1] at which the text fits with these params; false when even lo does not.
bool Search(Font& font, const RichText& text, TextLayoutParams p, float lo, TextLayout& out, float& chosen) {
  p.scale = 1;
  LayoutText(font, text, p, out);
  if (TextFitter::Fits(out, p)) {
    chosen = 1;
    return true;
  }
  p.scale = lo;
  LayoutText(font, text, p, out);
  if (!TextFitter::Fits(out, p)) return false;
  float good = lo, bad = 1;
  for (int i = 0; i < kSteps; ++i) {
    p.scale = (good + bad) / 2;
    LayoutText(font, text, p, out);
    (TextFitter::Fits(out, p) ? good : bad) = p.scale;
  }
  p.scale = good;
  LayoutText(font, text, p, out);
  chosen = good;
  return true;
}
}  // namespace

bool TextFitter::Fits(const TextLayout& l, const TextLayoutParams& p) {
  return l.contentWidth <= p.width + kSlack && l.contentHeight <= p.height + kSlack && !l.brokeWord;
}

float TextFitter::Fit(Font& font, const RichText& text, TextLayoutParams p, float minFontSize, TextLayout& out) {
  const float lo = p.fontSize > 0 ? std::clamp(minFontSize / p.fontSize, 0.05f, 1.f) : 1.f;
  float chosen = 1;
  if (Search(font, text, p, lo, out, chosen)) return chosen;
  if (!p.wrap) {
    p.wrap = true;
    if (Search(font, text, p, lo, out, chosen)) return chosen;
  }
  p.scale = lo;
  LayoutText(font, text, p, out);
  return lo;
}
