#pragma once
// AdMobControl: the rewarded-video service. Init() starts it once the trusted clock has synchronised;
// it may throw, and its caller reports that to analytics.
#include "core/scene_instance.h"

class AdMobControl : public SceneInstance<AdMobControl> {
 public:
  static void Init();
};
