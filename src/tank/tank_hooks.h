#pragma once
// TankHooks: what the tank asks of the screens above it. Installed by InstallGameHooks (app/game_hooks.cpp),
// empty by default; callers check.
#include <functional>
#include <string>

#include "core/static_reset.h"

struct TankHooks {
  // Opens the feeding popup when the fish have just been filled up.
  static inline std::function<void()> showFeedBonus;
  // Shows `message` with one button labelled `quit` that ends the app, unless a popup is already open (then
  // it returns false and nothing is shown).
  static inline std::function<bool(const std::string& message, const std::string& quit)> showSaveError;
  // Called after the substrate changed, so the screen can move the tank floor.
  static inline std::function<void()> substrateChanged;

  static void Reset() {
    showFeedBonus = nullptr;
    showSaveError = nullptr;
    substrateChanged = nullptr;
  }
  static inline const StaticReset staticReset_{Layer::Tank, &Reset};
};
