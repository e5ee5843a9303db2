#pragma once
// ScreensHooks: what the screens ask of the cloud transfer above them. Installed by InstallGameHooks
// (app/game_hooks.cpp), empty by default; callers check.
#include <functional>

#include "core/static_reset.h"

struct ScreensHooks {
  // Opens the data transfer dialog.
  static inline std::function<void()> openDataTransfer;
  // True while the player must first answer for a save file that could not be read: the start-up sequence
  // waits and the back key is left to that answer.
  static inline std::function<bool()> startUpHeld;

  static void Reset() {
    openDataTransfer = nullptr;
    startUpHeld = nullptr;
  }
  static inline const StaticReset staticReset_{Layer::Screens, &Reset};
};
