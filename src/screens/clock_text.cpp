/*
 * Shows the device's time as text and fits the text to the screen's orientation. OnEnable lays it
 * out and fills it at once, so the panel doesn't open with an old time; after that Update rebuilds
 * the string and passes it on when it differs, which the blinking colon causes every second.
 */
#include "screens/clock_text.h"

#include <cstdio>

#include "core/date_time.h"
#include "platform/engine/object.h"
#include "platform/engine/transform.h"
#include "platform/ui/ui.h"
#include "screens/ui_manager.h"
#include "state/data_manager.h"

void ClockText::Awake() {
  Ref<ClockText> self(this);
  rotation_ = UIManager::OnScreenRotation.Subscribe([self] {
    if (self) self->OnScreenRotation();
  });
}

void ClockText::OnEnable() {
  OnScreenRotation();
  Update();
}

void ClockText::OnScreenRotation() {
  if (RectTransform* rt = tmRT.Get()) rt->anchoredPosition = {0, -233 - UIManager::topMargin};
  // Large and legible: the long side of a landscape screen takes a bigger clock.
  if (Text* t = tm.Get()) t->fontSize = UIManager::isPortrait ? 150 : 220;
}

std::string ClockText::Format(const DateTime& local) {
  char buf[32];
  // 5 March, 09:07:31 gives "03-05 09:07"; one second later a space stands in the colon's place.
  std::snprintf(buf, sizeof buf, "%02d-%02d %02d%s%02d", local.Month(), local.Day(), local.Hour(),
                local.Second() % 2 == 1 ? ":" : " ", local.Minute());
  return buf;
}

void ClockText::Update() {
  if (DataManager::date_format == 0) {
    const DateTime now = DateTime::Now();
    coron = now.Second() % 2 == 1 ? ":" : " ";
    date_str = Format(now);
  } else {
    date_str.clear();
  }
  if (Text* t = tm.Get(); t && t->text != date_str) t->text = date_str;
}
