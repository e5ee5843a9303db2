/*
 * Writes the battery percentage and charging word into a Text, found on the same object unless one
 * was already set.
 */
#include "screens/battery_level.h"

#include "platform/device/device.h"
#include "platform/engine/game_object.h"
#include "platform/ui/ui.h"
#include "text/composite_format.h"
#include "text/language_helper.h"

void BatteryLevel::Awake() {
  if (!batteryText) batteryText = GetComponent<Text>();
}

std::string BatteryLevel::Label(float level, bool charging) {
  const std::string state = charging ? LanguageHelper::GetText(TextType::BatteryCharging) : "";
  if (level < 0) return state;
  // A level of 0.5 while not charging gives "50% ", trailing space included.
  return CompositeFormat::ToString(level * 100.f, "F0") + "% " + state;
}

void BatteryLevel::Update() {
  Text* t = batteryText.Get();
  if (!t) return;
  const Device& device = Device::Get();
  const BatteryStatus status = device.batteryStatus();
  std::string label = Label(device.batteryLevel(), status == BatteryStatus::Charging || status == BatteryStatus::Full);
  // An unchanged label leaves the Text untouched.
  if (t->text != label) t->text = std::move(label);
}
