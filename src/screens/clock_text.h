#pragma once
// ClockText: the desk clock of clock mode, "MM-dd HH:mm" from the device's own clock (not the trusted one),
// its colon blinking once a second. It shows nothing unless the date display is set to that form
// (date_format 0). Placed under the top of the screen, clear of the safe area, on every rotation.
#include <string>

#include "core/game_event.h"
#include "platform/engine/component.h"
#include "platform/engine/object.h"

class RectTransform;
class Text;
class DateTime;

class ClockText : public Component {
 public:
  Ref<Text> tm;
  Ref<RectTransform> tmRT;
  std::string coron = ":";
  std::string date_str;

  void OnScreenRotation();
  // The clock's text for a moment of the device's clock.
  static std::string Format(const DateTime& local);

 protected:
  void Awake() override;
  void OnEnable() override;
  void Update() override;

 private:
  Subscription rotation_;  // the layout event, for the panel's lifetime
};
