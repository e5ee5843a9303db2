#pragma once
// Time: the frame clock every component reads.
//  time()                  game seconds since start: the sum of frame deltas (1/30 s a frame in --fast mode)
//  deltaTime()             seconds of the current frame, at most maximumDeltaTime
//  realtimeSinceStartup()  real seconds since start, also across background (simulated in --fast mode)
//  frameCount()            frames begun since start
//  fixedDeltaTime()        the physics step
#include <cstdint>

#include "core/static_reset.h"

class FrameClock;

class Time {
 public:
  static double time() { return time_; }
  static float deltaTime() { return delta_; }
  static float fixedDeltaTime() { return fixedDelta_; }
  static void SetFixedDeltaTime(float seconds);
  static float maximumDeltaTime() { return maxDelta_; }
  static double fixedTime() { return fixedTime_; }
  static double realtimeSinceStartup();
  static int64_t frameCount() { return frameCount_; }
  static bool inFixedTimeStep() { return inFixedStep_; }

  // Engine side: the App owns the clock and advances the frame.
  static void SetClock(FrameClock* clock);
  static void BeginFrame(float delta);
  static void SetFixedTime(double t, bool inStep) {
    fixedTime_ = t;
    inFixedStep_ = inStep;
  }
  static void Reset();
  static inline const StaticReset staticReset_{Layer::Engine, &Reset};

 private:
  static inline double time_ = 0;
  static inline float delta_ = 0;
  static inline float fixedDelta_ = 0.02f;
  static inline float maxDelta_ = 1.f / 3.f;
  static inline double fixedTime_ = 0;
  static inline bool inFixedStep_ = false;
  static inline int64_t frameCount_ = 0;
  static inline FrameClock* clock_ = nullptr;
};
