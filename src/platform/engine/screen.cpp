/*
 * Ties the render size to the native size through scale_. SetResolution derives the scale,
 * SetNative applies it to a new native size, and safeArea uses it to convert native pixels to
 * render pixels.
 */
#include "platform/engine/screen.h"

#include <cmath>

Rect Screen::safeArea() {
  if (nativeSafe_.width <= 0 || nativeSafe_.height <= 0) {
    return {0, 0, static_cast<float>(width_), static_cast<float>(height_)};
  }
  return {nativeSafe_.x * scale_, nativeSafe_.y * scale_, nativeSafe_.width * scale_, nativeSafe_.height * scale_};
}

void Screen::SetResolution(int width, int height, bool fullScreen, int refreshRate) {
  width_ = width > 0 ? width : 1;
  height_ = height > 0 ? height : 1;
  fullScreen_ = fullScreen;
  refresh_ = refreshRate;
  // Taken from the widths alone. Rendering 720 wide on a native 1080 gives 2/3, so turning to
  // 1920x1080 makes SetNative choose 1280x720.
  scale_ = nativeWidth_ > 0 ? static_cast<float>(width_) / static_cast<float>(nativeWidth_) : 1.f;
}

void Screen::SetNative(int width, int height, float dpi) {
  nativeWidth_ = width > 0 ? width : 1;
  nativeHeight_ = height > 0 ? height : 1;
  dpi_ = dpi;
  // A rotation or resize keeps the chosen render scale.
  width_ = static_cast<int>(std::lround(nativeWidth_ * scale_));
  height_ = static_cast<int>(std::lround(nativeHeight_ * scale_));
  if (width_ < 1) width_ = 1;
  if (height_ < 1) height_ = 1;
}

void Screen::SetNativeSafeArea(Rect r) {
  nativeSafe_ = r;
}

// Restores the same values as the member initializers in the class.
void Screen::Reset() {
  width_ = nativeWidth_ = 1080;
  height_ = nativeHeight_ = 1920;
  dpi_ = 96.f;
  scale_ = 1.f;
  nativeSafe_ = {};
  orientation_ = ScreenOrientation::Unknown;
  fullScreen_ = false;
  sleepTimeout_ = SystemSetting;
  refresh_ = 0;
}
