#pragma once
// ScriptedDevice: the headless device. It plays a timed input script (--input) and lets tests set every
// device value (battery, reachability, language, safe area) and see what the game asked of it (URLs opened,
// clipboard, sleep setting).
//
// Script lines (times in real seconds since start; X Y in window pixels from the top-left):
//   at 1.5 tap 270 480          pointer down, up in the next frame
//   at 2 press 270 480 1.2      pointer down, up 1.2 s later
//   at 3 back                   the back key
//   at 4 click menu/shop        press and release on the UI element at that path (needs a click handler)
//   at 5 background / at 9 foreground
//   at 6 resize 960 540         a new window shape (a rotation)
//   at 7 type hello world       text typed into the focused field
// Blank lines are skipped, and a word starting with # begins a comment to the end of the line (so text to
// click or type cannot start a word with #). Lines end with LF or CRLF; times run from 0 to 1e7 s.
// Anything after an event's arguments is an error, as is a file that is not a regular file of at most
// MAX_SCRIPT_BYTES.
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/device/device.h"
#include "platform/engine/app.h"

class ScriptedDevice : public Device, public AppBackend {
 public:
  struct Event {
    double at = 0;
    std::string kind;  // tap, press, release, back, click, background, foreground, resize, type
    float x = 0, y = 0, hold = 0;
    std::string text;
  };

  explicit ScriptedDevice(App* app = nullptr) : app_(app) {}
  static constexpr size_t MAX_SCRIPT_BYTES = 64u << 20;

  // Parses a script into events in file order; on a bad line returns false, leaves `events` empty and says
  // which line and why in `error`. Linear in the length of the text.
  static bool ParseScript(const std::string& text, std::vector<Event>& events, std::string& error);
  // Parses and schedules a script; a bad script schedules nothing.
  bool LoadScript(const std::string& text, std::string& error);
  bool LoadScriptFile(const std::string& path, std::string& error);
  void Schedule(Event e);
  void SetApp(App* app) { app_ = app; }

  // Handles "click PATH"; the UI toolkit installs one that presses the element at the path.
  using ClickHandler = std::function<bool(const std::string& path)>;
  static void SetClickHandler(ClickHandler h) { clickHandler_ = std::move(h); }

  void BeginFrame() override;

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
  size_t pendingEvents() const { return events_.size(); }

 private:
  Vector2 ToRender(float x, float y) const;
  void Fire(const Event& e);

  App* app_;
  std::multimap<double, Event> events_;  // by time; events of the same time in the order they came
  float battery_ = -1.f;
  BatteryStatus batteryStatus_ = BatteryStatus::Unknown;
  std::optional<std::string> language_;
  std::optional<NetworkReachability> reachability_;
  bool tablet_ = false;
  int sleepTimeout_ = Screen::SystemSetting;
  std::vector<std::string> urls_;
  bool noLinkHandler_ = false;
  static inline ClickHandler clickHandler_;
};
