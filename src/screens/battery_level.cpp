#include "screens/battery_level.h"

#include "platform/device/device.h"
#include "platform/engine/game_object.h"
#include "platform/ui/ui.h"
#include "text/composite_format.h"

void BatteryLevel::Awake() {
  if (!batteryText) batteryText = GetComponent<Text>();
}

std::string BatteryLevel::Label(float level, bool charging) {
  if (level < 0) return charging ? "Charging" : "";
  return CompositeFormat::ToString(level * 100.f, "F0") + "% " + (charging ? "Charging" : "");
}

void BatteryLevel::Update() {
  Text* t = batteryText.Get();
  if (!t) return;
  const Device& device = Device::Get();
  const BatteryStatus status = device.batteryStatus();
  std::string label = Label(device.batteryLevel(), status == BatteryStatus::Charging || status == BatteryStatus::Full);
  if (t->text != label) t->text = std::move(label);
}
