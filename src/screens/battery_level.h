#pragma once
// BatteryLevel: the battery percentage beside the clock's battery bar ("85% Charging"). A device that
// reports no battery (most desktops) gets no percentage at all rather than a negative one.
#include <string>

#include "platform/engine/component.h"
#include "platform/engine/object.h"

class Text;

class BatteryLevel : public Component {
 public:
  Ref<Text> batteryText;

  // The label for a level in [0, 1] (negative: none) and whether the device charges or is full.
  static std::string Label(float level, bool charging);

 protected:
  void Awake() override;
  void Update() override;
};
