#pragma once
// AdMobControl: the rewarded-video service. Init() starts it once the trusted clock has synchronised;
// it may throw, and its caller reports that to analytics.
#include "core/scene_instance.h"

class AdMobControl : public SceneInstance<AdMobControl> {
 public:
  static void Init();
  // True while a rewarded video covers the game.
  static inline bool rewardShowing = false;
  // A video is ready (and, with `checkLimit`, today's count is below the daily limit). No video service is
  // built yet, so none is ever ready.
  static bool IsRewardLoaded(bool /*checkLimit*/) { return false; }
  static void ShowReward(bool /*checkLimit*/) {}
  static void Reset() { rewardShowing = false; }
};
