#include "platform/device/scripted_device.h"

#include <algorithm>
#include <fstream>
#include <sstream>

#include "platform/engine/input.h"
#include "platform/engine/log.h"
#include "platform/engine/time.h"

bool ScriptedDevice::LoadScript(const std::string& text, std::string& error) {
  std::istringstream in(text);
  std::string line;
  int number = 0;
  std::vector<Event> parsed;
  while (std::getline(in, line)) {
    ++number;
    const size_t first = line.find_first_not_of(" \t\r");
    if (first == std::string::npos || line[first] == '#') continue;
    std::istringstream ls(line);
    std::string at;
    Event e;
    if (!(ls >> at >> e.at) || at != "at" || e.at < 0) {
      error = "line " + std::to_string(number) + ": expected 'at SECONDS EVENT'";
      return false;
    }
    if (!(ls >> e.kind)) {
      error = "line " + std::to_string(number) + ": missing event after the time";
      return false;
    }
    bool ok = true;
    if (e.kind == "tap") {
      ok = static_cast<bool>(ls >> e.x >> e.y);
    } else if (e.kind == "press") {
      ok = static_cast<bool>(ls >> e.x >> e.y >> e.hold) && e.hold >= 0;
    } else if (e.kind == "resize") {
      ok = static_cast<bool>(ls >> e.x >> e.y) && e.x >= 64 && e.y >= 64 && e.x <= 8192 && e.y <= 8192;
    } else if (e.kind == "click" || e.kind == "type") {
      std::getline(ls >> std::ws, e.text);
      while (!e.text.empty() && (e.text.back() == '\r' || e.text.back() == ' ')) e.text.pop_back();
      ok = e.kind == "type" || !e.text.empty();
    } else if (e.kind != "back" && e.kind != "background" && e.kind != "foreground") {
      error = "line " + std::to_string(number) + ": unknown event '" + e.kind + "'";
      return false;
    }
    if (!ok) {
      error = "line " + std::to_string(number) + ": bad arguments for '" + e.kind + "'";
      return false;
    }
    parsed.push_back(e);
  }
  for (auto& e : parsed) Schedule(e);
  return true;
}

bool ScriptedDevice::LoadScriptFile(const std::string& path, std::string& error) {
  std::ifstream f(path);
  if (!f) {
    error = "cannot read " + path;
    return false;
  }
  std::stringstream ss;
  ss << f.rdbuf();
  return LoadScript(ss.str(), error);
}

void ScriptedDevice::Schedule(Event e) {
  auto it = std::upper_bound(events_.begin(), events_.end(), e.at, [](double t, const Event& x) { return t < x.at; });
  events_.insert(it, std::move(e));
}

Vector2 ScriptedDevice::ToRender(float x, float y) const {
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

void ScriptedDevice::Fire(const Event& e) {
  if (e.kind == "tap") {
    PointerDown(e.x, e.y);
    Schedule({e.at, "release", e.x, e.y, 0, ""});
  } else if (e.kind == "press") {
    PointerDown(e.x, e.y);
    Schedule({e.at + e.hold, "release", e.x, e.y, 0, ""});
  } else if (e.kind == "release") {
    PointerUp(e.x, e.y);
  } else if (e.kind == "back") {
    Input::BackKey();
  } else if (e.kind == "click") {
    if (!clickHandler_ || !clickHandler_(e.text)) Debug::LogWarning("input script: nothing to click at " + e.text);
  } else if (e.kind == "background") {
    if (app_) app_->SetPaused(true);
  } else if (e.kind == "foreground") {
    if (app_) app_->SetPaused(false);
  } else if (e.kind == "resize") {
    SetWindowSize(static_cast<int>(e.x), static_cast<int>(e.y));
  } else if (e.kind == "type") {
    Input::TypeText(e.text);
  }
}

void ScriptedDevice::BeginFrame() {
  const double now = Time::realtimeSinceStartup();
  // A release scheduled for this frame waits one frame after its press, so each tap spans two frames.
  bool pressedThisFrame = false;
  while (!events_.empty() && events_.front().at <= now + 1e-9) {
    if (events_.front().kind == "release" && pressedThisFrame) break;
    Event e = events_.front();
    events_.erase(events_.begin());
    if (e.kind == "tap" || e.kind == "press") pressedThisFrame = true;
    Fire(e);
  }
}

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
  urls_.push_back(url);
  Debug::Log("OpenURL " + url);
  return true;
}
