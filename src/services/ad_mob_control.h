#pragma once
// AdMobControl: the rewarded-video service. Init() starts it once the trusted clock has synchronised;
// it may throw, and its caller reports that to analytics.
#include "platform/engine/component.h"

class AdMobControl : public Component {
 public:
  static inline AdMobControl* instance = nullptr;
  static void Init();

 protected:
  void Awake() override { instance = this; }
  void OnDestroy() override {
    if (instance == this) instance = nullptr;
  }
};
