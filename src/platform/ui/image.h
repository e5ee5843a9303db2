#pragma once
// Image: a sprite or a plain panel in its rect, tinted by its colour. Without a sprite it is a rectangle
// drawn by signed distance, so `cornerRadius` gives rounded panels and buttons whose edges stay clean at
// every scale; with a sprite the corners are rounded the same way. Sliced sprites stretch their middle and
// keep their nine-slice borders (one sprite pixel per canvas unit).
#include "platform/ui/graphic.h"

class Sprite;

class Image : public Graphic {
 public:
  enum class Type { Simple, Sliced };

  Sprite* sprite = nullptr;
  Type type = Type::Simple;
  float cornerRadius = 0;  // canvas units
  bool preserveAspect = false;

  // Sizes the rect to the sprite's pixels (one pixel per canvas unit).
  void SetNativeSize();

  void Populate(const UiPaint& paint) override;
  bool HitsLocal(Vector2 local) const override;

 private:
  Rect DrawRect() const;
};
