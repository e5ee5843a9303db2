#pragma once
// ReminderTimer: sleeps until the wall clock reaches a given second. The wait runs in slices on a monotonic
// timerfd and re-reads the clock after each, and a second timerfd (TFD_TIMER_CANCEL_ON_SET) wakes it when
// the clock is set, so a reminder neither fires early nor sleeps through its time when the clock moves.
#include <cstdint>
#include <functional>
#include <vector>

class ReminderTimer {
 public:
  enum class Result { Due, Woken };
  ReminderTimer();
  ~ReminderTimer();
  ReminderTimer(const ReminderTimer&) = delete;

  // Due once now() >= fireAtUnix; Woken when one of `wakeFds` (those >= 0) becomes readable first (nothing
  // is read from them).
  Result WaitUntil(int64_t fireAtUnix, const std::function<int64_t()>& nowUnix, std::vector<int> wakeFds);
  static int64_t SystemNowUnix();

 private:
  void ArmClockWatch();
  int slice_ = -1, clockWatch_ = -1;
};
