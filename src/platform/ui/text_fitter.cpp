#include "platform/ui/text_fitter.h"

#include <algorithm>

#include "platform/ui/line_breaker.h"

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

RichText TextFitter::JoinLines(const RichText& text, unsigned joins) {
  RichText out;
  out.styles = text.styles;
  int line = 0;
  for (size_t i = 0; i < text.chars.size(); ++i) {
    const char32_t c = text.chars[i];
    if (c == U'\n' && line < 31 && (joins >> line++ & 1u) && i > 0 && i + 1 < text.chars.size() &&
        text.chars[i - 1] != U'\n' && text.chars[i + 1] != U'\n') {
      // Japanese runs on without a space; other scripts get one.
      if (LineBreaker::IsCjk(text.chars[i - 1]) && LineBreaker::IsCjk(text.chars[i + 1])) continue;
      out.chars.push_back(U' ');
    } else {
      out.chars.push_back(c);
    }
    out.styleOf.push_back(text.styleOf[i]);
  }
  return out;
}

float TextFitter::Fit(Font& font, const RichText& text, TextLayoutParams p, float minFontSize, TextLayout& out,
                      bool joinLines) {
  const float lo = p.fontSize > 0 ? std::clamp(minFontSize / p.fontSize, 0.05f, 1.f) : 1.f;
  float chosen = 1;
  const bool fitted = Search(font, text, p, lo, out, chosen);
  if (fitted && chosen >= 1) return chosen;
  const int breaks = static_cast<int>(std::count(text.chars.begin(), text.chars.end(), U'\n'));
  if (joinLines && breaks > 0 && breaks <= 8) {
    // Every way of joining neighbouring lines; the one that lets the text be largest wins.
    float best = fitted ? chosen : 0;
    TextLayout trial;
    for (unsigned joins = 1; joins < (1u << breaks); ++joins) {
      float scale = 0;
      if (Search(font, JoinLines(text, joins), p, lo, trial, scale) && scale > best + 0.01f) {
        best = scale;
        out = trial;
      }
    }
    if (best > 0) return best;
  }
  if (fitted) return chosen;
  if (!p.wrap) {
    p.wrap = true;
    if (Search(font, text, p, lo, out, chosen)) return chosen;
  }
  p.scale = lo;
  LayoutText(font, text, p, out);
  return lo;
}
