#pragma once
// TankLayout: the layout values the tank reads and the main screen writes when the screen changes shape
// (UIManager's isPortrait, floorY and foodDisappearY are these same values under the screen's names).
#include "core/static_reset.h"

struct TankLayout {
  static inline bool isPortrait = true;
  static inline float foodDisappearY = -1.3f;  // food below this height is removed
  static inline float floorY = -1.3f;          // the tank floor's height

  static void Reset() {
    isPortrait = true;
    foodDisappearY = -1.3f;
    floorY = -1.3f;
  }
  static inline const StaticReset staticReset_{Layer::Tank, &Reset};
};
