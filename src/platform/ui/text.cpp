/*
 * Lays a string out in its rect, caches the result and turns it into glyph quads. layout() is the
 * centre: the accessors and Populate go through it, and it parses and measures again only if an
 * input differs from the stored laid* values. The player's scale raises the requested size, and
 * the layout gives back as much of that as the rect cannot hold. Populate then maps the glyphs to
 * pixels and adds a quad for each drawable one.
 */
#include "platform/ui/text.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/game_object.h"
#include "platform/ui/font.h"
#include "platform/ui/text_fitter.h"

const RichText& Text::parsed() {
  // rich_ is brought up to date only by layout(), so that runs first.
  layout();
  return rich_;
}

const TextLayout& Text::layout() {
  const Rect r = rectTransform() ? rectTransform()->rect() : Rect{};
  const float request = fontSize * scale_;
  TextLayoutParams p{request, lineSpacing, alignment, wrap, r.width, r.height};
  p.markupSize = markupSize;
  p.shrinkLongWords = shrinkLongWords;
  p.code = code;
  Font& f = Font::Get();
  const bool textSame = valid_ && laidText_ == text && laidRich_ == richText;
  // The size laid out may have stepped back from the request (below): compare everything else.
  TextLayoutParams asLaid = p;
  asLaid.fontSize = laidParams_.fontSize;
  // The request is compared apart from the size laid out: if 60 was asked for and 50 fitted,
  // comparing those two would redo the layout on each call.
  if (textSame && request == laidRequest_ && asLaid == laidParams_ && bestFit == laidFit_ &&
      minFontSize == laidMin_ && joinLines == laidJoin_)
    return layout_;
  // A change of rect or size keeps the parsed text.
  if (!textSame) ParseRichText(text, richText, rich_);
  if (bestFit) {
    // The default minimum comes from fontSize, not from the scaled request: a text of 40 enlarged
    // to 60 may shrink to 24.
    fittedScale_ = TextFitter::Fit(f, rich_, p, minFontSize > 0 ? minFontSize : fontSize * 0.6f, layout_, joinLines);
  } else {
    fittedScale_ = 1;
    LayoutText(f, rich_, p, layout_);
    // Larger text reflows inside its rect; where it cannot, it steps back toward its own size.
    const auto overflows = [&] {
      // A rect without area never counts as overflowing, so the text keeps its requested size
      // there. Half a unit is allowed for rounding.
      return r.width > 0 && r.height > 0 &&
             (layout_.contentHeight > r.height + 0.5f || layout_.contentWidth > r.width + 0.5f);
    };
    while (p.fontSize > fontSize && overflows()) {
      // Steps of 5 percent of fontSize: 40 at scale 1.5 tries 60, 58, 56 and so on. The max stops
      // it at exactly 40, which ends the loop even if the text still overflows.
      p.fontSize = std::max(fontSize, p.fontSize - fontSize * 0.05f);
      LayoutText(f, rich_, p, layout_);
    }
  }
  laidRequest_ = request;
  laidText_ = text;
  laidRich_ = richText;
  laidParams_ = p;
  laidFit_ = bestFit;
  laidJoin_ = joinLines;
  laidMin_ = minFontSize;
  valid_ = true;
  return layout_;
}

float Text::preferredWidth() {
  // Measured without wrapping.
  TextLayout unwrapped;
  // Refreshes rich_, laidParams_ and fittedScale_, which are read next. The measuring uses a local
  // layout, so the cached one stays intact.
  layout();
  TextLayoutParams p = laidParams_;
  p.wrap = false;
  p.scale = fittedScale_;
  LayoutText(Font::Get(), rich_, p, unwrapped);
  return unwrapped.contentWidth;
}

void Text::Populate(const UiPaint& paint) {
  if (text.empty()) return;
  const TextLayout& l = layout();
  Font& f = Font::Get();
  if (!f.loaded()) return;
  const Rect r = rectTransform()->rect();
  // Glyph positions count from the rect's top left corner, with y negative downwards.
  const Vector2 origin{r.x, r.yMax()};
  // Unit vectors of the rect's axes in pixels, for glyph quads of rotated texts.
  const Vector2 ax = (paint.Map({1, 0}) - paint.Map({0, 0})) / paint.pixelsPerUnit;
  const Vector2 ay = (paint.Map({0, 1}) - paint.Map({0, 0})) / paint.pixelsPerUnit;
  for (const LaidGlyph& g : l.glyphs) {
    // Glyphs are requested at whole pixel sizes; one that rounds to zero is skipped.
    const int px = static_cast<int>(std::lround(g.size * paint.pixelsPerUnit));
    if (px <= 0) continue;
    const AtlasGlyph& ag = f.Glyph(g.cp, px, g.bold, g.code);
    if (!ag.drawable) continue;
    Vector2 pen = paint.Map(origin + Vector2(g.x, g.y));
    // Whole pixels keep upright glyphs sharp; rotated text keeps its exact position.
    if (paint.axisAligned) pen = {std::round(pen.x), std::round(pen.y)};
    const float x0 = static_cast<float>(ag.left), x1 = x0 + ag.width;
    // `top` is measured up from the baseline, so the lower edge is the height below it.
    const float y1 = static_cast<float>(ag.top), y0 = y1 - ag.height;
    UiDrawList::Quad q;
    q.p[0] = pen + ax * x0 + ay * y0;
    q.p[1] = pen + ax * x1 + ay * y0;
    q.p[2] = pen + ax * x1 + ay * y1;
    q.p[3] = pen + ax * x0 + ay * y1;
    q.uv0 = {ag.u0, ag.v1};  // the bitmap's bottom row
    q.uv1 = {ag.u1, ag.v0};
    const RichStyle& st = rich_.styles[g.style];
    // A markup colour replaces the text's own red, green and blue but still takes its alpha, so
    // fading the text fades coloured parts too.
    const Color c = st.hasColor ? Color(st.color.r * tint.r, st.color.g * tint.g, st.color.b * tint.b,
                                        st.color.a * color.a * tint.a * paint.alpha)
                                : DrawColor(paint.alpha);
    q.color = c;
    q.shade = UiShade::Glyph;
    paint.list->AddQuad(q, nullptr, paint.clip);
  }
}
