#pragma once
// MainLoopQueue: actions that other threads hand to the main loop. MainLoopPump runs them at its frame step,
// in the order they were posted, so SDK answers reach the game on the main thread in the next frame.
#include <deque>
#include <functional>
#include <mutex>

#include "core/static_reset.h"
#include "platform/engine/component.h"

class MainLoopQueue {
 public:
  static void Post(std::function<void()> action);
  // Runs what was queued before this call (actions posted meanwhile wait for the next one).
  static void Drain();
  static size_t pending();
  // Drops everything queued (tests).
  static void Reset();
  static inline const StaticReset staticReset_{Layer::Threads, &Reset};

 private:
  static inline std::mutex mutex_;
  static inline std::deque<std::function<void()>> actions_;
};

class MainLoopPump : public Component {
 protected:
  void Update() override { MainLoopQueue::Drain(); }
};
