#pragma once
// SdkWorker: the one thread of a local SDK. Jobs run in due order, each after its delay (real seconds);
// the SDK raises its callbacks from here, as a vendor SDK raises them from its own thread.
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
  // Waits until no job is queued or running (tests, shutdown).
  void WaitIdle();

 private:
  void Run();
  using Clock = std::chrono::steady_clock;
  std::mutex mutex_;
  std::condition_variable wake_, idle_;
  std::multimap<Clock::time_point, std::function<void()>> jobs_;
  bool busy_ = false;
  bool stopping_ = false;
  std::thread thread_;
};
