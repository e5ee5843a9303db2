#pragma once
// BatteryDisplay: the clock's battery (outline, level bar, charging bolt and percentage) shows only on a
// device that has a battery. A desktop reports none (level -1): it gets no battery at all rather than an
// empty one, which would read as a flat battery.
#include "platform/engine/component.h"
#include "platform/engine/object.h"

class GameObject;

class BatteryDisplay : public Component {
 public:
  Ref<GameObject> battery;

  static bool HasBattery(float level) { return level >= 0; }

 protected:
  void Update() override;
};
