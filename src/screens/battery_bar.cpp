/*
 * Reads the device's battery state and sets the charging mark and the bar's width.
 */
#include "screens/battery_bar.h"

#include <algorithm>
#include <cmath>

#include "platform/device/device.h"
#include "platform/ui/ui.h"
#include "screens/ui_manager.h"

void BatteryBar::UpdateBatteryText() {
  const Device& device = Device::Get();
  const BatteryStatus status = device.batteryStatus();
  if (GameObject* charging = ui_.chargingObject.Get()) {
    charging->SetActive(status == BatteryStatus::Charging || status == BatteryStatus::Full);
  }
  const float level = device.batteryLevel();
  // Level 0.5 gives 38; 0.05 rounds to 4 and is raised to 8, as is a negative level.
  const float width = level < 0 ? 8.f : std::max(8.f, std::nearbyint(level * 76.f));
  sizeVec = {width, 32};
  if (RectTransform* bar = ui_.batteryRT.Get()) bar->sizeDelta = sizeVec;
}
