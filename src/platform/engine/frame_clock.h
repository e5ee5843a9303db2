#pragma once
// FrameClock: where the App's real seconds come from, and how it waits between frames.
//  RealFrameClock       CLOCK_BOOTTIME (keeps counting while the device sleeps or the app is in background)
//  SimulatedFrameClock  --fast mode and tests: real time moves only when the App or a test advances it
class FrameClock {
 public:
  virtual ~FrameClock() = default;
  // Real seconds since the clock was made.
  virtual double Now() const = 0;
  // Real mode sleeps until `seconds`; simulated mode jumps there.
  virtual void WaitUntil(double seconds) = 0;
  // True when every frame advances time by exactly one frame interval.
  virtual bool simulated() const = 0;
};

class RealFrameClock final : public FrameClock {
 public:
  RealFrameClock();
  double Now() const override;
  void WaitUntil(double seconds) override;
  bool simulated() const override { return false; }

 private:
  double origin_;
};

class SimulatedFrameClock final : public FrameClock {
 public:
  double Now() const override { return now_; }
  void WaitUntil(double seconds) override {
    if (seconds > now_) now_ = seconds;
  }
  bool simulated() const override { return true; }
  // Moves real time without frames, as a device does while the app sits in the background.
  void Advance(double seconds) { now_ += seconds; }

 private:
  double now_ = 0;
};
