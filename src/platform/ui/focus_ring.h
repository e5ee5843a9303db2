#pragma once
// FocusRing: the visible mark of the keyboard focus, a gold frame just outside the focused button's rect.
// It takes no hits; the FocusManager puts it on the button and takes it away.
#include "platform/ui/graphic.h"

class FocusRing : public Graphic {
 public:
  float thickness = 8;  // canvas units
  void Populate(const UiPaint& paint) override;
};
