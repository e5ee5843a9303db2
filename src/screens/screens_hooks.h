#pragma once
// ScreensHooks: what the screens ask of the cloud transfer above them. Installed by InstallGameHooks
// (app/game_hooks.cpp), empty by default; callers check.
#include <functional>

struct ScreensHooks {
  // Opens the data transfer dialog.
  static inline std::function<void()> openDataTransfer;

  static void Reset() { openDataTransfer = nullptr; }
};
