#pragma once
// Device: the phone-like services of the platform that the game calls directly. One implementation is
// current: the SDL desktop device in a window, the scripted device headless and in tests.
#include <string>

#include "core/service.h"
#include "platform/engine/screen.h"

enum class BatteryStatus { Unknown, Charging, Discharging, NotCharging, Full };
enum class NetworkReachability { NotReachable, ReachableViaCarrierDataNetwork, ReachableViaLocalAreaNetwork };

class Device : public Service<Device, Layer::Device> {
 public:
  virtual ~Device() = default;

  // Battery charge in [0, 1]; -1 when the device reports none.
  virtual float batteryLevel() const { return -1.f; }
  virtual BatteryStatus batteryStatus() const { return BatteryStatus::Unknown; }
  virtual std::string deviceModel() const;
  virtual std::string operatingSystem() const;
  // The system language's code as the environment gives it ("ja_JP.UTF-8"): LC_ALL, LC_MESSAGES, LANG.
  virtual std::string systemLanguage() const;
  virtual NetworkReachability internetReachability() const;
  virtual bool isTablet() const { return false; }
  // How much larger the desktop draws than 96 dpi (GDK_SCALE × GDK_DPI_SCALE, QT_SCALE_FACTOR); 1 when unsaid.
  virtual float displayScale() const;
  // Applies Screen::sleepTimeout() (NeverSleep keeps the screen on).
  virtual void ApplySleepTimeout(int /*timeout*/) {}
  virtual std::string GetClipboard() const { return clipboard_; }
  virtual void SetClipboard(const std::string& text) { clipboard_ = text; }
  // Opens a web page or a mailto: link in the user's program. False if nothing could open it, or if the
  // address is not one IsOpenableUrl accepts.
  virtual bool OpenURL(const std::string& url);
  // Only https: pages and mailto: links are handed to other programs, and only without spaces or control
  // characters (they are always percent-encoded in a well-formed address).
  static bool IsOpenableUrl(const std::string& url);
  // Desktop windows: fills the screen or returns to the window (F11 does it too). No-op elsewhere.
  virtual void ToggleFullscreen() {}
  virtual bool fullscreen() const { return false; }
  // True during the frame in which the pointer was pressed the second time of a double-click (the clock
  // mode uses it to toggle fullscreen).
  virtual bool doubleClicked() const { return false; }
  virtual void StartTextInput(const Rect& /*area*/) {}
  virtual void StopTextInput() {}

 protected:
  std::string clipboard_;
};
