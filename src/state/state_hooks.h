#pragma once
// StateHooks: what the store's fish records ask of the tank above them. Installed by InstallGameHooks
// (app/game_hooks.cpp), empty by default; callers check.
#include <functional>

#include "core/static_reset.h"

class GameObject;

struct StateHooks {
  // Takes a body out of the tank (the flock manager's DeleteFish); without it a body is simply destroyed.
  static inline std::function<void(GameObject*)> deleteFishBody;
  // Gives a swimming body a new scale; without it only the record changes.
  static inline std::function<void(GameObject*, float)> resizeFishBody;

  static void Reset() {
    deleteFishBody = nullptr;
    resizeFishBody = nullptr;
  }
  static inline const StaticReset staticReset_{Layer::State, &Reset};
};
