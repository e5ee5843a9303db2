#pragma once
// Mask: clips the drawing and the hit testing of the object's children to its rect (with rounded corners
// when `cornerRadius` > 0). A rotated mask clips to its bounding box on screen.
#include "platform/engine/component.h"

class Mask : public Component {
 public:
  float cornerRadius = 0;  // canvas units
  // Whether the object's own graphic is drawn; hit testing by the children is clipped either way.
  bool showMaskGraphic = true;
};
