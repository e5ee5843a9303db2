/*
 * Hands actions from any thread to whichever thread calls Drain, through one deque guarded by one
 * mutex.
 */
#include "platform/threads/main_loop_queue.h"

#include "platform/engine/log.h"

void MainLoopQueue::Post(std::function<void()> action) {
  std::lock_guard lock(mutex_);
  actions_.push_back(std::move(action));
}

void MainLoopQueue::Drain() {
  std::deque<std::function<void()>> batch;
  {
    std::lock_guard lock(mutex_);
    // Taking the whole batch and running it unlocked lets an action call Post without deadlocking
    // on the mutex.
    batch.swap(actions_);
  }
  for (auto& action : batch) {
    try {
      action();
    } catch (const std::exception& e) {
      // One failing answer must not drop the others queued with it.
      Debug::LogException(e);
    }
  }
}

size_t MainLoopQueue::pending() {
  std::lock_guard lock(mutex_);
  return actions_.size();
}

void MainLoopQueue::Reset() {
  std::lock_guard lock(mutex_);
  actions_.clear();
}
