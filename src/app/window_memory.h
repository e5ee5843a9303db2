#pragma once
// WindowMemory: the desktop window's size, position and fullscreen state, kept between runs in
// DIR/window.json beside the save file. A missing or broken file means the default window; a broken one
// is logged and replaced at the next save.
#include <string>

#include "platform/device/sdl_device.h"

class WindowMemory {
 public:
  explicit WindowMemory(std::string dataDir);
  // Fills size, position and fullscreen of `def` from the file; false (def unchanged) without a usable one.
  bool Load(SdlDevice::WindowDef& def) const;
  // Replaces the file atomically; false (logged) when it cannot be written.
  bool Save(const SdlDevice::WindowDef& def) const;
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};
