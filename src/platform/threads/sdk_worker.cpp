#include "platform/threads/sdk_worker.h"

namespace {
// How often a worker on the game's clock looks at the time again: frames come far faster than this in --fast
// runs, and a job then runs within a few of them.
constexpr auto kGameClockPoll = std::chrono::milliseconds(1);
}  // namespace

SdkWorker::~SdkWorker() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  if (thread_.joinable()) thread_.join();
}

double SdkWorker::Now() {
  if (gameClock_) return gameNow_;
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

void SdkWorker::Post(std::function<void()> job, double delaySeconds) {
  const double due = Now() + (delaySeconds > 0 ? delaySeconds : 0);
  {
    std::lock_guard lock(mutex_);
    jobs_.emplace(due, std::move(job));
    if (!thread_.joinable()) thread_ = std::thread([this] { Run(); });
  }
  wake_.notify_all();
}

void SdkWorker::Run() {
  std::unique_lock lock(mutex_);
  while (true) {
    if (jobs_.empty()) {
      if (stopping_) return;
      wake_.wait(lock);
      continue;
    }
    auto first = jobs_.begin();
    const double wait = first->first - Now();
    if (wait > 0 && !stopping_ && !flushing_) {
      if (gameClock_) {
        wake_.wait_for(lock, kGameClockPoll);
      } else {
        wake_.wait_for(lock, std::chrono::duration<double>(wait));
      }
      continue;
    }
    auto job = std::move(first->second);
    jobs_.erase(first);
    busy_ = true;
    lock.unlock();
    job();
    lock.lock();
    busy_ = false;
    if (jobs_.empty()) idle_.notify_all();
  }
}

void SdkWorker::WaitIdle() {
  std::unique_lock lock(mutex_);
  flushing_ = gameClock_;
  wake_.notify_all();
  idle_.wait(lock, [this] { return jobs_.empty() && !busy_; });
  flushing_ = false;
}
