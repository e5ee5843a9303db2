#include "rate_limiter.h"

RateLimiter::Window& RateLimiter::Current(const std::string& address, int64_t now) {
  // Old windows are dropped now and then so that a stream of addresses cannot grow the table for ever.
  if (windows_.size() > 100000) {
    for (auto it = windows_.begin(); it != windows_.end();)
      it = now - it->second.start >= window_ ? windows_.erase(it) : std::next(it);
  }
  Window& w = windows_[address];
  if (now - w.start >= window_) w = Window{now, 0};
  return w;
}

bool RateLimiter::Allow(const std::string& address, int64_t now) {
  std::lock_guard lock(mutex_);
  Window& w = Current(address, now);
  if (w.count >= limit_) return false;
  ++w.count;
  return true;
}

bool RateLimiter::Exhausted(const std::string& address, int64_t now) {
  std::lock_guard lock(mutex_);
  return Current(address, now).count >= limit_;
}
