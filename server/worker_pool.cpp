/*
 * Runs submitted jobs on a fixed set of threads, which take them from the queue in order. mutex_
 * guards jobs_, waiting_ and stopping_; queued_ repeats the queue's length so that Work can poll
 * it without the lock.
 */
#include "worker_pool.h"

WorkerPool::WorkerPool(int threads) {
  for (int i = 0; i < threads; ++i) threads_.emplace_back([this] { Work(); });
}

WorkerPool::~WorkerPool() {
  Stop();
}

void WorkerPool::Submit(std::function<void()> job) {
  bool wake;
  {
    std::lock_guard lock(mutex_);
    jobs_.push_back(std::move(job));
    queued_.store(jobs_.size(), std::memory_order_relaxed);
    // A thread not yet waiting checks the queue under the lock before it sleeps, so it needs no
    // wake-up.
    wake = waiting_ > 0;
  }
  if (wake) ready_.notify_one();
}

void WorkerPool::Stop() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  ready_.notify_all();
  for (auto& t : threads_)
    if (t.joinable()) t.join();
  threads_.clear();
}

void WorkerPool::Work() {
  for (;;) {
    std::function<void()> job;
    // Under load the next job comes within microseconds: looking again a few times costs less than sleeping
    // and being woken.
    for (int i = 0; i < 50 && queued_.load(std::memory_order_relaxed) == 0; ++i) std::this_thread::yield();
    {
      std::unique_lock lock(mutex_);
      ++waiting_;
      ready_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
      --waiting_;
      // The queue is empty here only when stopping, so jobs already queued still run first.
      if (jobs_.empty()) return;
      job = std::move(jobs_.front());
      jobs_.pop_front();
      queued_.store(jobs_.size(), std::memory_order_relaxed);
    }
    job();
  }
}
