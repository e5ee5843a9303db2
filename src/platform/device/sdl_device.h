#pragma once
// SdlDevice: the desktop device. It owns the SDL window and its OpenGL 3.3 core context (vertical sync
// off), turns SDL events into Input (mouse and the first touch as the pointer, Escape and the Android
// back key as the back key, text and IME composition), the window's size and shape into Screen (native
// size, orientation: taller than wide is portrait), minimise and restore into background and foreground,
// and answers the Device questions from SDL (battery, locale, clipboard, URLs, screen saver: left to the
// desktop unless ApplySleepTimeout asks to keep the screen on). F11 toggles fullscreen.
#include <optional>
#include <string>
#include <vector>

#include "platform/device/device.h"
#include "platform/device/window_placement.h"
#include "platform/engine/app.h"

struct SDL_Window;

class SdlDevice : public Device, public AppBackend {
 public:
  struct WindowDef {
    int width = 540, height = 960;
    std::string title = "Pondrel";
    bool hidden = false;
    // Where the window's frame was left last time (WindowPlacement); without one it opens centred on the
    // first display. Either way the window is made to fit the display's usable area.
    int x = -1, y = -1;
    bool fullscreen = false;
    bool hasPosition = false;
  };
  // The window's size and its frame's position in screen points (as it is outside fullscreen) and whether
  // it fills the screen, for the next start.
  WindowDef geometry() const;

  explicit SdlDevice(App* app);
  ~SdlDevice() override;
  SdlDevice(const SdlDevice&) = delete;
  SdlDevice& operator=(const SdlDevice&) = delete;

  // Opens the window and makes its GL context current. False with `error` when SDL or GL cannot.
  bool Open(const WindowDef& def, std::string& error);
  void BeginFrame() override;  // polls events
  void Present();              // shows the frame drawn into the window's framebuffer
  // 0 = vertical sync off (the default), 1 = wait for every display refresh.
  void SetSwapInterval(int interval);
  int drawableWidth() const { return drawableW_; }
  int drawableHeight() const { return drawableH_; }
  SDL_Window* window() const { return window_; }
  // Window points from the top-left -> render pixels from the bottom-left, as the pointer arrives.
  Vector2 WindowToRender(float x, float y) const { return ToRender(x, y); }
  // A new window size in points (an input script's rotation).
  void ResizeWindow(int width, int height);
  // The window's icon: RGBA rows from the top.
  void SetIcon(int width, int height, const std::vector<unsigned char>& rgba);
  // Restores a minimised window and raises it (a reminder was chosen).
  void BringToFront();
  std::string glRenderer() const;
  // False while the window is minimised or hidden (unmapped): nobody can see a frame then. SDL 2 does not
  // tell a window covered by others from a visible one.
  bool visible() const { return !minimised_ && !hidden_; }
  // Sleeps until an event arrives or `seconds` pass (the event stays queued for BeginFrame).
  void WaitForEvent(double seconds);
  // True once after the window's picture was lost or resized (exposed, restored): draw the next frame anew.
  bool TakeExposed() {
    const bool e = exposed_;
    exposed_ = false;
    return e;
  }

  float batteryLevel() const override;
  BatteryStatus batteryStatus() const override;
  std::string operatingSystem() const override;
  std::string systemLanguage() const override;
  bool isTablet() const override { return tablet_; }
  // The environment's scale, else the first display's dots per inch over 96 when they say HiDPI.
  float displayScale() const override;
  void ApplySleepTimeout(int timeout) override;
  std::string GetClipboard() const override;
  void SetClipboard(const std::string& text) override;
  bool OpenURL(const std::string& url) override;
  void StartTextInput(const Rect& area) override;
  void StopTextInput() override;
  void ToggleFullscreen() override;
  bool fullscreen() const override;
  bool doubleClicked() const override { return doubleClicked_; }

  // Desktop windows have no insets; tests and ports set them (native pixels: left, right, top, bottom).
  void SetSafeAreaInsets(float left, float right, float top, float bottom);
  // Replaces what SDL reports (Xvfb has no battery); nullopt returns to SDL's answer.
  void OverrideBattery(std::optional<float> level, BatteryStatus status = BatteryStatus::Unknown);
  void SetTablet(bool tablet) { tablet_ = tablet; }
  bool screenSaverEnabled() const;

 private:
  void UpdateScreen();
  // The window manager's frame around the client area; zero while it is not known (or there is none).
  FrameExtents frameExtents() const;
  // The usable areas (without panels and docks) of the connected displays; none on off-screen drivers.
  static std::vector<PixelRect> usableDisplays();
  // Moves and shrinks the window once its real frame is known, so that all of it is on the display.
  void KeepFrameOnDisplay();
  Vector2 ToRender(float windowX, float windowY) const;

  App* app_;
  SDL_Window* window_ = nullptr;
  void* gl_ = nullptr;
  int windowW_ = 0, windowH_ = 0, drawableW_ = 0, drawableH_ = 0;
  float insets_[4] = {0, 0, 0, 0};
  std::optional<float> batteryOverride_;
  BatteryStatus batteryStatusOverride_ = BatteryStatus::Unknown;
  bool tablet_ = false;
  bool minimised_ = false;
  bool hidden_ = false;
  bool exposed_ = true;
  bool doubleClicked_ = false;
  WindowDef windowed_;       // the last size and position outside fullscreen
  long long fingerId_ = -1;  // the touch that drives the pointer
  bool sdlInit_ = false;
  bool settled_ = false;  // the window manager has placed the window once
};
