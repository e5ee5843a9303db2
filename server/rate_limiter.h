#pragma once
// RateLimiter: at most `limit` events per address in each window of `windowSeconds` (a fixed window per
// address). Thread-safe. Counts live in this process: instances behind a load balancer each keep their own.
#include <cstdint>
#include <mutex>
#include <string>
#include <unordered_map>

class RateLimiter {
 public:
  RateLimiter(int limit, int64_t windowSeconds) : limit_(limit), window_(windowSeconds) {}
  // Counts one event; false when the address is over its limit (the event is not counted then).
  bool Allow(const std::string& address, int64_t now);
  // True when the address may not have another event now (nothing is counted).
  bool Exhausted(const std::string& address, int64_t now);

 private:
  struct Window {
    int64_t start = 0;
    int count = 0;
  };
  Window& Current(const std::string& address, int64_t now);
  int limit_;
  int64_t window_;
  std::mutex mutex_;
  std::unordered_map<std::string, Window> windows_;
};
