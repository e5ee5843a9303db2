#pragma once
// AudioListener: the master volume of the app (the listener's gain), 0-1.
class AudioListener {
 public:
  static float volume() { return volume_; }
  static void SetVolume(float v);
  static void Reset() { volume_ = 1.f; }

 private:
  static inline float volume_ = 1.f;
};
