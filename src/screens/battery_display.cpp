/*
 * Checks the battery level on every update and switches the battery object only when its state
 * differs.
 */
#include "screens/battery_display.h"

#include "platform/device/device.h"
#include "platform/engine/game_object.h"

void BatteryDisplay::Update() {
  GameObject* b = battery.Get();
  if (!b) return;
  const bool shown = HasBattery(Device::Get().batteryLevel());
  if (b->activeSelf() != shown) b->SetActive(shown);
}
