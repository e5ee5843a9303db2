/*
 * Computes pixels per canvas unit from one axis of the display, leaving the other axis to follow.
 */
#include "platform/ui/canvas_scaler.h"

#include "platform/engine/assert.h"
#include "platform/engine/screen.h"

float CanvasScaler::canvasScale() const {
  PONDREL_ASSERT(referenceResolution.x > 0 && referenceResolution.y > 0,
                 "CanvasScaler: referenceResolution must be positive, e.g. {1080, 1920}.");
  // A native width of 1440 against a reference of 1080 gives 1.333; a render scale of 0.75 then
  // makes scaleFactor 1.
  return fit == Fit::Width ? static_cast<float>(Screen::nativeWidth()) / referenceResolution.x
                           : static_cast<float>(Screen::nativeHeight()) / referenceResolution.y;
}

float CanvasScaler::scaleFactor() const {
  return canvasScale() * Screen::renderScale();
}
