/*
 * Answers the device questions from values set in advance, falling back to Device where none is
 * set, and sends scripted or direct pointer input through one conversion into Input. The script
 * gets two callbacks into this object, so its taps and resizes take the same route as direct
 * calls.
 */
#include "platform/device/scripted_device.h"

#include "platform/engine/input.h"
#include "platform/engine/log.h"

Vector2 ScriptedDevice::ToRender(float x, float y) const {
  // Flips y before scaling: at native height 1000 and scale 0.5, (100, 200) becomes (50, 400).
  const float s = Screen::renderScale();
  return {x * s, (static_cast<float>(Screen::nativeHeight()) - y) * s};
}

void ScriptedDevice::PointerDown(float x, float y) {
  Input::PointerDown(ToRender(x, y));
}
void ScriptedDevice::PointerUp(float x, float y) {
  Input::PointerUp(ToRender(x, y));
}
void ScriptedDevice::SetWindowSize(int width, int height) {
  Screen::SetNative(width, height, Screen::dpi());
  Screen::SetOrientation(width < height ? ScreenOrientation::Portrait : ScreenOrientation::LandscapeLeft);
}

ScriptedDevice::ScriptedDevice(App* app)
    : script_(app,
              {[this](float x, float y) { return ToRender(x, y); }, [this](int w, int h) { SetWindowSize(w, h); }}) {}

std::string ScriptedDevice::systemLanguage() const {
  return language_ ? *language_ : Device::systemLanguage();
}

NetworkReachability ScriptedDevice::internetReachability() const {
  return reachability_ ? *reachability_ : Device::internetReachability();
}

bool ScriptedDevice::OpenURL(const std::string& url) {
  if (!IsOpenableUrl(url)) {
    Debug::LogWarning("OpenURL refused: only https: and mailto: addresses are opened");
    return false;
  }
  // Returns before the address is recorded, so openedUrls lists successful opens.
  if (noLinkHandler_) return false;
  urls_.push_back(url);
  Debug::Log("OpenURL " + url);
  return true;
}
