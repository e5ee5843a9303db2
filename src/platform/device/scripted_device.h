#pragma once
// ScriptedDevice: the headless device. It plays a timed input script (--input, see input_script.h) and lets
// tests set every device value (battery, reachability, language, safe area) and see what the game asked of
// it (URLs opened, clipboard, sleep setting).
#include <optional>
#include <string>
#include <vector>

#include "platform/device/device.h"
#include "platform/device/input_script.h"
#include "platform/engine/app.h"

class ScriptedDevice : public Device, public AppBackend {
 public:
  using Event = InputScript::Event;

  explicit ScriptedDevice(App* app = nullptr);
  static constexpr size_t MAX_SCRIPT_BYTES = InputScript::MAX_SCRIPT_BYTES;

  static bool ParseScript(const std::string& text, std::vector<Event>& events, std::string& error) {
    return InputScript::Parse(text, events, error);
  }
  bool LoadScript(const std::string& text, std::string& error) { return script_.Load(text, error); }
  bool LoadScriptFile(const std::string& path, std::string& error) { return script_.LoadFile(path, error); }
  void Schedule(Event e) { script_.Schedule(std::move(e)); }
  void SetApp(App* app) { script_.SetApp(app); }

  void BeginFrame() override { script_.BeginFrame(); }

  // Immediate input, in window pixels from the top-left.
  void PointerDown(float x, float y);
  void PointerUp(float x, float y);
  void SetWindowSize(int width, int height);

  float batteryLevel() const override { return battery_; }
  BatteryStatus batteryStatus() const override { return batteryStatus_; }
  std::string systemLanguage() const override;
  NetworkReachability internetReachability() const override;
  bool isTablet() const override { return tablet_; }
  void ApplySleepTimeout(int timeout) override { sleepTimeout_ = timeout; }
  bool OpenURL(const std::string& url) override;

  void SetBattery(float level, BatteryStatus status) {
    battery_ = level;
    batteryStatus_ = status;
  }
  void SetLanguage(std::string code) { language_ = std::move(code); }
  void SetReachability(std::optional<NetworkReachability> r) { reachability_ = r; }
  void SetTablet(bool tablet) { tablet_ = tablet; }
  // A desktop without any program for links: OpenURL fails.
  void SetNoLinkHandler(bool none) { noLinkHandler_ = none; }
  int appliedSleepTimeout() const { return sleepTimeout_; }
  const std::vector<std::string>& openedUrls() const { return urls_; }
  size_t pendingEvents() const { return script_.pending(); }

 private:
  Vector2 ToRender(float x, float y) const;

  InputScript script_;
  float battery_ = -1.f;
  BatteryStatus batteryStatus_ = BatteryStatus::Unknown;
  std::optional<std::string> language_;
  std::optional<NetworkReachability> reachability_;
  bool tablet_ = false;
  int sleepTimeout_ = Screen::SystemSetting;
  std::vector<std::string> urls_;
  bool noLinkHandler_ = false;
};
