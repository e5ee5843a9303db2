#pragma once
// AudioListener: the master volume of the app (the listener's gain), 0-1.
#include "core/static_reset.h"
class AudioListener {
 public:
  static float volume() { return volume_; }
  static void SetVolume(float v);
  static void Reset() { volume_ = 1.f; }
  static inline const StaticReset staticReset_{Layer::Audio, &Reset};

 private:
  static inline float volume_ = 1.f;
};
