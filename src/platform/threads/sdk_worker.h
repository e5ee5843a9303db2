#pragma once
// SdkWorker: the one thread of a local SDK. Jobs run in due order, each after its delay; the SDK raises its
// callbacks from here, as a vendor SDK raises them from its own thread. Delays are real seconds, or, once
// FollowGameClock is on (--fast runs), seconds of the game's simulated clock as the main loop publishes it,
// so a network's timings keep their place among the game's own timers however fast the frames run.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <thread>

class SdkWorker {
 public:
  SdkWorker() = default;
  ~SdkWorker();
  SdkWorker(const SdkWorker&) = delete;

  void Post(std::function<void()> job, double delaySeconds = 0);
  // Waits until no job is queued or running (tests, shutdown). On the game's clock, which stands still
  // while the main thread waits here, the delayed jobs run at once.
  void WaitIdle();

  static void FollowGameClock(bool on) { gameClock_ = on; }
  // The game's real-time counter, from the main loop at the start of every frame.
  static void PublishGameTime(double seconds) { gameNow_ = seconds; }

 private:
  void Run();
  static double Now();
  static inline std::atomic<bool> gameClock_{false};
  static inline std::atomic<double> gameNow_{0};
  std::mutex mutex_;
  std::condition_variable wake_, idle_;
  std::multimap<double, std::function<void()>> jobs_;  // by due time in seconds of Now()
  bool busy_ = false;
  bool stopping_ = false;
  bool flushing_ = false;
  std::thread thread_;
};
