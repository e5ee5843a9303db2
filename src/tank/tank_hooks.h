#pragma once
// TankHooks: what the tank asks of the screens above it, installed by the app at start (empty by default;
// callers check). tankCovered is true while a popup, the shop or the settings screen covers the tank;
// showFeedBonus opens the feeding popup when the fish have just been filled up.
#include <functional>

struct TankHooks {
  static inline std::function<bool()> tankCovered;
  static inline std::function<void()> showFeedBonus;

  static void Reset() {
    tankCovered = nullptr;
    showFeedBonus = nullptr;
  }
};
