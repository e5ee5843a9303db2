// SdlDevice's window on the desktop: fitted to a display's usable area, measured with its frame, its icon,
// and the desktop's scale.
#include <SDL.h>

#include <string>

#include "platform/device/sdl_device.h"

std::vector<PixelRect> SdlDevice::usableDisplays() {
  std::vector<PixelRect> out;
  // Off-screen drivers report a made-up display that nobody looks at: windows there open as asked.
  const char* driver = SDL_GetCurrentVideoDriver();
  if (driver && (std::string(driver) == "offscreen" || std::string(driver) == "dummy")) return out;
  const int n = SDL_GetNumVideoDisplays();
  for (int i = 0; i < n; ++i) {
    SDL_Rect b;
    if (SDL_GetDisplayUsableBounds(i, &b) == 0 && b.w > 0 && b.h > 0) out.push_back({b.x, b.y, b.w, b.h});
  }
  return out;
}

FrameExtents SdlDevice::frameExtents() const {
  FrameExtents f;
  if (!window_ || SDL_GetWindowBordersSize(window_, &f.top, &f.left, &f.bottom, &f.right) != 0) return {};
  return f;
}

void SdlDevice::KeepFrameOnDisplay() {
  const FrameExtents f = frameExtents();
  int x = 0, y = 0, w = 0, h = 0;
  SDL_GetWindowPosition(window_, &x, &y);
  SDL_GetWindowSize(window_, &w, &h);
  const PixelRect fixed = WindowPlacement::Place(w, h, true, x - f.left, y - f.top, usableDisplays(), f);
  if (fixed.w != w || fixed.h != h) SDL_SetWindowSize(window_, fixed.w, fixed.h);
  // SDL moves windows by their client area.
  if (fixed.x != x - f.left || fixed.y != y - f.top) SDL_SetWindowPosition(window_, fixed.x + f.left, fixed.y + f.top);
}

void SdlDevice::SetIcon(int width, int height, const std::vector<unsigned char>& rgba) {
  if (!window_ || width <= 0 || height <= 0 || rgba.size() != static_cast<size_t>(width) * height * 4) return;
  SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<unsigned char*>(rgba.data()), width, height,
                                                         32, width * 4, SDL_PIXELFORMAT_RGBA32);
  if (!icon) return;
  SDL_SetWindowIcon(window_, icon);
  SDL_FreeSurface(icon);
}

float SdlDevice::displayScale() const {
  const float env = Device::displayScale();
  if (env != 1.f || !sdlInit_) return env;
  float ddpi = 0;
  if (SDL_GetDisplayDPI(0, &ddpi, nullptr, nullptr) != 0 || ddpi < 120.f || ddpi > 800.f) return 1.f;
  return ddpi / 96.f;
}
