#pragma once
// ClockHooks: what the trusted clock asks of the screens above it. Installed by InstallGameHooks
// (app/game_hooks.cpp), empty by default; callers check.
#include <functional>

#include "core/static_reset.h"

struct ClockHooks {
  // True once the main screen has run its start-up sequence: only then does coming back from the
  // background synchronise again. Without it the clock waits to be started.
  static inline std::function<bool()> startUpDone;
  // Takes the growth in millimetres to announce (the main screen's flag).
  static inline std::function<void(float)> announceGrowth;

  static void Reset() {
    startUpDone = nullptr;
    announceGrowth = nullptr;
  }
  static inline const StaticReset staticReset_{Layer::Clock, &Reset};
};
