#pragma once
// Graphic: the base of everything a canvas draws (Image, Text). It has a colour, takes part in hit testing
// when `raycastTarget` is set, and is a fade target (its colour's alpha).
#include "platform/engine/component.h"
#include "platform/engine/math.h"
#include "platform/engine/screen.h"
#include "platform/engine/tween.h"
#include "platform/ui/draw_list.h"

// What a graphic needs to emit its quads: where its rect lands in pixels, the alpha of the groups above it
// and the clip of the masks above it.
struct UiPaint {
  UiDrawList* list = nullptr;
  glm::mat3 toPixels{1.f};  // rect-local canvas units -> render pixels
  float pixelsPerUnit = 1;  // along the rect's own axes (canvas scale × element scale)
  float alpha = 1;          // product of the group alphas above
  UiClip clip;
  bool axisAligned = true;  // no rotation: glyphs may snap to whole pixels
  Vector2 Map(Vector2 local) const {
    const Vector3 p = toPixels * Vector3(local, 1);
    return {p.x, p.y};
  }
};

class Graphic : public Component, public AlphaTarget {
 public:
  Color color = Color::White();
  // Takes part in hit testing (and so blocks what lies below it).
  bool raycastTarget = true;
  // A multiplier a button sets for its pressed and disabled looks, leaving `color` to the screens.
  Color tint = Color::White();
  // The colour drawn: colour × tint × the groups' alpha.
  Color DrawColor(float groupAlpha) const {
    return {color.r * tint.r, color.g * tint.g, color.b * tint.b, color.a * tint.a * groupAlpha};
  }

  float GetAlpha() const override { return color.a; }
  void SetAlpha(float alpha) override { color.a = alpha; }

  virtual void Populate(const UiPaint& paint) = 0;
  // Whether a point in the rect's local space hits this graphic.
  virtual bool HitsLocal(Vector2 local) const;

 protected:
  // The four corners of a local rect mapped to pixels, in the order AddQuad takes them.
  static void Corners(const UiPaint& paint, const Rect& r, Vector2 out[4]);
  Rect localRect() const;
};
