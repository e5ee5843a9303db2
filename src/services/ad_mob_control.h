#pragma once
// AdMobControl: the rewarded-video service. Init() starts it once the trusted clock has synchronised;
// it may throw, and its caller reports that to analytics. Until the video SDKs are in, no video is ever
// ready, so every offer of one stays hidden.
#include "core/scene_instance.h"

class AdMobControl : public SceneInstance<AdMobControl> {
 public:
  static void Init();
  // A video can be shown now (and, with checkDailyLimit, today's count is below the daily limit).
  static bool IsRewardLoaded(bool checkDailyLimit);
  // Starts a video; false when none could be started.
  static bool ShowReward(bool checkDailyLimit);
  // A video is running: screens hold their animations and input meanwhile.
  static bool rewardShowing();
};
