/*
 * Walks the object tree of every active canvas and records its visible texts and panels in drawing
 * order. Each canvas is laid out first, because the walk reads the resulting rects and matrices.
 * Alpha, panel box and mask clip are handed down by value, so a node's changes reach its own
 * descendants but not its siblings. The order counter runs on from canvas to canvas.
 */
#include "platform/ui/laid_out_texts.h"

#include <algorithm>

#include "platform/engine/game_object.h"
#include "platform/engine/screen.h"
#include "platform/engine/transform.h"
#include "platform/ui/canvas.h"
#include "platform/ui/canvas_group.h"
#include "platform/ui/font.h"
#include "platform/ui/image.h"
#include "platform/ui/mask.h"
#include "platform/ui/text.h"

namespace {
constexpr float kVisible = 0.05f;  // alpha below which nothing counts as seen

struct Walk {
  LaidOutFrame& out;
  float scale;
  int order = 0;

  // Canvas pixels have y up; screenshots have y down.
  Rect Flip(float x0, float y0, float x1, float y1) const { return {x0, out.height - y1, x1 - x0, y1 - y0}; }
  // Takes the extremes of the four mapped corners, so a rotated rect yields its upright enclosing
  // box.
  Rect Bounds(const glm::mat3& m, const Rect& r) const {
    float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
    for (Vector2 p : {Vector2{r.x, r.y}, Vector2{r.xMax(), r.y}, Vector2{r.x, r.yMax()}, Vector2{r.xMax(), r.yMax()}}) {
      const Vector3 q = m * Vector3(p, 1);
      x0 = std::min(x0, q.x), y0 = std::min(y0, q.y), x1 = std::max(x1, q.x), y1 = std::max(y1, q.y);
    }
    return Flip(x0, y0, x1, y1);
  }
  // Rects that do not overlap give a zero width or height, which makes Node skip the children.
  static Rect Intersect(const Rect& a, const Rect& b) {
    const float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    const float x1 = std::min(a.xMax(), b.xMax()), y1 = std::min(a.yMax(), b.yMax());
    return {x0, y0, std::max(0.f, x1 - x0), std::max(0.f, y1 - y0)};
  }

  // Ink is estimated from font metrics, not from bitmaps: with an ascender of 0.88 and a descender
  // of -0.12, a glyph of size 50 reaches 44 above its baseline and 6 below. Texts that return
  // early take no order number.
  void AddText(GameObject* go, Text& t, const glm::mat3& m, float alpha, const Rect& box, const Rect& clip) {
    const Color c = t.DrawColor(alpha);
    if (t.text.empty() || c.a < kVisible) return;
    const TextLayout& l = t.layout();
    if (l.glyphs.empty()) return;
    Font& font = Font::Get();
    const Rect r = t.rectTransform()->rect();
    float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
    for (const LaidGlyph& g : l.glyphs) {
      const float gx = r.x + g.x, gy = r.yMax() + g.y;
      x0 = std::min(x0, gx);
      x1 = std::max(x1, gx + font.Advance(g.cp, g.bold) * g.size);
      y0 = std::min(y0, gy + font.descender() * g.size);
      y1 = std::max(y1, gy + font.ascender() * g.size);
    }
    LaidOutText e;
    e.path = go->Path();
    e.text = t.text;
    std::u32string shown;
    for (const LaidGlyph& g : l.glyphs) shown += g.cp;
    e.shown = EncodeUtf8(shown);
    e.rect = Bounds(m, r);
    e.ink = Bounds(m, {x0, y0, x1 - x0, y1 - y0});
    e.box = box;
    e.clip = clip;
    e.color = c;
    e.lines = l.lineCount;
    e.order = order++;
    out.texts.push_back(std::move(e));
  }

  void Node(GameObject* go, float alpha, Rect box, Rect clip) {
    if (!go->activeSelf()) return;
    RectTransform* rt = go->rectTransform();
    if (!rt) return;
    if (auto* group = go->GetComponent<CanvasGroup>(); group && group->enabled()) alpha *= group->alpha;
    if (alpha < kVisible) return;
    glm::mat3 m = glm::mat3(scale) * rt->canvasMatrix();
    // The scaling matrix also scaled the bottom-right element; setting it back to 1 keeps the
    // transform affine.
    m[2].z = 1;
    Mask* mask = go->GetComponent<Mask>();
    if (mask && !mask->enabled()) mask = nullptr;
    // A mask with a hidden graphic records nothing of its own object but still clips the children.
    if (!mask || mask->showMaskGraphic) {
      for (auto& comp : go->components()) {
        if (auto* image = dynamic_cast<Image*>(comp.get()); image && image->enabled()) {
          const float a = image->DrawColor(alpha).a;
          if (a >= kVisible) {
            // Replaces the box for components after this one and for all descendants; an image too
            // faint to be seen leaves the outer panel in place.
            box = Bounds(m, rt->rect());
            out.panels.push_back({go->Path(), box, a, order++});
          }
        } else if (auto* text = dynamic_cast<Text*>(comp.get()); text && text->enabled()) {
          AddText(go, *text, m, alpha, box, clip);
        }
      }
    }
    // Narrowed only after the object's own components, so a mask does not clip its own graphics.
    if (mask) clip = Intersect(clip, Bounds(m, rt->rect()));
    if (clip.width <= 0 || clip.height <= 0) return;
    for (int i = 0; i < go->childCount(); ++i) Node(go->GetChild(i), alpha, box, clip);
  }
};
}  // namespace

LaidOutFrame CollectLaidOutTexts() {
  LaidOutFrame frame;
  frame.width = Screen::width();
  frame.height = Screen::height();
  const Rect whole{0, 0, static_cast<float>(frame.width), static_cast<float>(frame.height)};
  for (Canvas* canvas : Canvas::all()) {
    if (!canvas->enabled() || !canvas->gameObject()->activeInHierarchy()) continue;
    canvas->Layout();
    Walk walk{frame, canvas->scaleFactor()};
    // Each recorded entry used one number, so the count so far is the next free one: 3 texts and 4
    // panels continue at 7.
    walk.order = static_cast<int>(frame.texts.size() + frame.panels.size());
    walk.Node(canvas->gameObject(), 1.f, whole, whole);
  }
  return frame;
}
