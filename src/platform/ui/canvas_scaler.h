#pragma once
// CanvasScaler: how many native pixels one canvas unit covers. The canvas is a reference resolution
// (1080 × 1920 portrait, 1920 × 1080 landscape) fitted to the display by its width or by its height:
//   fit by width:  canvasScale = native display width  ÷ reference width
//   fit by height: canvasScale = native display height ÷ reference height
// Drawing happens at the render resolution, so a unit is canvasScale × Screen::renderScale() render pixels.
#include "platform/engine/component.h"
#include "platform/engine/math.h"

class CanvasScaler : public Component {
 public:
  enum class Fit { Width, Height };

  Vector2 referenceResolution{1080, 1920};
  Fit fit = Fit::Width;

  // Native pixels per canvas unit for the current display.
  float canvasScale() const;
  // Render pixels per canvas unit.
  float scaleFactor() const;
};
