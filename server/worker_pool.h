#pragma once
// WorkerPool: threads that run whole requests (the database work) handed over by the network front, so a
// slow or idle connection never holds one.
#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

class WorkerPool {
 public:
  explicit WorkerPool(int threads);
  ~WorkerPool();
  void Submit(std::function<void()> job);
  // Runs what is queued, then joins the threads.
  void Stop();

 private:
  void Work();
  std::mutex mutex_;
  std::condition_variable ready_;
  std::deque<std::function<void()>> jobs_;
  std::vector<std::thread> threads_;
  std::atomic<size_t> queued_{0};
  int waiting_ = 0;
  bool stopping_ = false;
};
