/*
 * Keeps the static game clock and a real clock measured from the construction of RealFrameClock.
 * CLOCK_BOOTTIME also counts the time the device is suspended.
 */
#include "platform/engine/time.h"

#include <time.h>

#include <thread>

#include "platform/engine/frame_clock.h"

namespace {
double BootSeconds() {
  timespec ts{};
  clock_gettime(CLOCK_BOOTTIME, &ts);
  return static_cast<double>(ts.tv_sec) + ts.tv_nsec * 1e-9;
}
}  // namespace

RealFrameClock::RealFrameClock() : origin_(BootSeconds()) {}
double RealFrameClock::Now() const {
  return BootSeconds() - origin_;
}
void RealFrameClock::WaitUntil(double seconds) {
  const double wait = seconds - Now();
  if (wait > 0) std::this_thread::sleep_for(std::chrono::duration<double>(wait));
}

void Time::SetFixedDeltaTime(float seconds) {
  fixedDelta_ = seconds > 0.0001f ? seconds : 0.0001f;
}
double Time::realtimeSinceStartup() {
  return clock_ ? clock_->Now() : 0.0;
}
void Time::SetClock(FrameClock* clock) {
  clock_ = clock;
}
// Caps long frames: with a maximum of 1/3, a delta of 0.5 advances time_ by about 0.333.
void Time::BeginFrame(float delta) {
  delta_ = delta > maxDelta_ ? maxDelta_ : delta;
  time_ += delta_;
  ++frameCount_;
}
// Leaves the fixed step size and the clock pointer as they were.
void Time::Reset() {
  time_ = 0;
  delta_ = 0;
  fixedTime_ = 0;
  frameCount_ = 0;
  inFixedStep_ = false;
}
