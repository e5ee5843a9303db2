#pragma once
// TankHooks: what the tank asks of the screens above it, installed by the app at start (empty by default;
// callers check). showFeedBonus opens the feeding popup when the fish have just been filled up.
#include <functional>

struct TankHooks {
  static inline std::function<void()> showFeedBonus;

  static void Reset() {
    showFeedBonus = nullptr;
  }
};
