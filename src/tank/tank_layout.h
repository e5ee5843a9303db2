#pragma once
// TankLayout: the layout values the tank reads and the main screen writes when the screen changes shape
// (UIManager's isPortrait, floorY and foodDisappearY are these same values under the screen's names).
#include "platform/engine/math.h"

struct TankLayout {
  static inline bool isPortrait = true;
  static inline float foodDisappearY = -1.3f;  // food below this height is removed
  static inline float floorY = -1.3f;          // the tank floor's height

  // The tank's main boundary volume ("LevelBound") for the orientation and floor: the water in view, a
  // little inside the glass, from just above the floor to below the surface.
  static Vector3 LevelBoundCenter() {
    const float bottom = floorY + 0.15f, top = isPortrait ? 1.0f : 0.58f;
    return {0, (bottom + top) * 0.5f, 1.2f};
  }
  static Vector3 LevelBoundSize() {
    const float bottom = floorY + 0.15f, top = isPortrait ? 1.0f : 0.58f;
    return {isPortrait ? 1.1f : 2.2f, top > bottom ? top - bottom : 0.2f, 0.9f};
  }

  static void Reset() {
    isPortrait = true;
    foodDisappearY = -1.3f;
    floorY = -1.3f;
  }
};
