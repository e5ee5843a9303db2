#pragma once
// Screen: the render resolution the game draws at, the native size of the window or display, the safe area
// and the reported orientation. The device backend sets the native values; the game sets the render
// resolution once with SetResolution, and a change of the native shape (a rotation) keeps its scale.
#include "core/static_reset.h"
#include "platform/engine/math.h"

enum class ScreenOrientation { Unknown, Portrait, PortraitUpsideDown, LandscapeLeft, LandscapeRight, FaceUp, FaceDown };

struct Rect {
  float x = 0, y = 0, width = 0, height = 0;
  float xMax() const { return x + width; }
  float yMax() const { return y + height; }
  bool Contains(Vector2 p) const { return p.x >= x && p.x <= x + width && p.y >= y && p.y <= y + height; }
  bool operator==(const Rect&) const = default;
};

class Screen {
 public:
  // Render pixels.
  static int width() { return width_; }
  static int height() { return height_; }
  // Native pixels of the window or display.
  static int nativeWidth() { return nativeWidth_; }
  static int nativeHeight() { return nativeHeight_; }
  static float dpi() { return dpi_; }
  // Safe area in render pixels, origin bottom-left.
  static Rect safeArea();
  static ScreenOrientation orientation() { return orientation_; }
  static bool fullScreen() { return fullScreen_; }
  // Seconds of inactivity before the screen sleeps; NeverSleep (-1) keeps it on, SystemSetting (-2) defers.
  static constexpr int NeverSleep = -1;
  static constexpr int SystemSetting = -2;
  static int sleepTimeout() { return sleepTimeout_; }
  static void SetSleepTimeout(int value) { sleepTimeout_ = value; }

  static void SetResolution(int width, int height, bool fullScreen, int refreshRate = 0);
  static int requestedRefreshRate() { return refresh_; }

  // Device side.
  static void SetNative(int width, int height, float dpi = 96.f);
  static void SetNativeSafeArea(Rect nativePixels);  // width 0 means the whole screen
  static void SetOrientation(ScreenOrientation o) { orientation_ = o; }
  // Render pixels per native pixel.
  static float renderScale() { return scale_; }
  static void Reset();
  static inline const StaticReset staticReset_{Layer::Engine, &Reset};

 private:
  static inline int width_ = 1080, height_ = 1920, nativeWidth_ = 1080, nativeHeight_ = 1920;
  static inline float dpi_ = 96.f, scale_ = 1.f;
  static inline Rect nativeSafe_{};
  static inline ScreenOrientation orientation_ = ScreenOrientation::Unknown;
  static inline bool fullScreen_ = false;
  static inline int sleepTimeout_ = SystemSetting;
  static inline int refresh_ = 0;
};
