#pragma once
// WaitFor: polls a condition that another thread or process makes true, for at most `seconds` of real time;
// true if it held. A worker that hangs then fails its test instead of stalling the run until ctest kills it.
#include <chrono>
#include <functional>
#include <thread>

inline bool WaitFor(const std::function<bool()>& condition, double seconds = 30) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (!condition()) {
    if (std::chrono::steady_clock::now() > end) return condition();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}
