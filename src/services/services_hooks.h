#pragma once
// ServicesHooks: what the platform services ask of the screens above them. Installed by InstallGameHooks
// (app/game_hooks.cpp), empty by default; callers check.
#include <functional>

#include "core/static_reset.h"

struct ServicesHooks {
  // Pays a watched video and shows the popup (UIManager::ShowRewardEarnedPopup).
  static inline std::function<void()> showRewardEarnedPopup;

  static void Reset() { showRewardEarnedPopup = nullptr; }
  static inline const StaticReset staticReset_{Layer::Services, &Reset};
};
