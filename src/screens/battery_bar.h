#pragma once
// BatteryBar: in clock mode, the bar beside the clock as wide as the battery is full (at least its minimum
// width, also on a device that reports no battery) and the charging mark while the device charges or is full.
#include "platform/engine/math.h"

class UIManager;

class BatteryBar {
 public:
  explicit BatteryBar(UIManager& ui) : ui_(ui) {}

  void UpdateBatteryText();

  Vector2 sizeVec{76, 32};

 private:
  UIManager& ui_;
};
