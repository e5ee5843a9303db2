/*
 * Waits for a wall-clock time in short slices and asks the clock again after each, so a suspend
 * delays it by little more than a slice. WaitUntil polls the slice timer together with a second
 * timer, which the system cancels when the clock is set, and the caller's wakeFd.
 */
#include "platform/sdk/reminder_timer.h"

#include <poll.h>
#include <sys/timerfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <limits>

namespace {
// With 150 s left the waits are 60, 60 and 30 s.
constexpr int64_t kSliceSeconds = 60;
}

ReminderTimer::ReminderTimer() {
  slice_ = timerfd_create(CLOCK_MONOTONIC, TFD_CLOEXEC | TFD_NONBLOCK);
  clockWatch_ = timerfd_create(CLOCK_REALTIME, TFD_CLOEXEC | TFD_NONBLOCK);
  ArmClockWatch();
}

ReminderTimer::~ReminderTimer() {
  if (slice_ >= 0) close(slice_);
  if (clockWatch_ >= 0) close(clockWatch_);
}

int64_t ReminderTimer::SystemNowUnix() {
  return static_cast<int64_t>(std::time(nullptr));
}

void ReminderTimer::ArmClockWatch() {
  if (clockWatch_ < 0) return;
  // Far in the future: it only ever ends by being cancelled when the clock is set.
  itimerspec spec{};
  spec.it_value.tv_sec = std::numeric_limits<int32_t>::max();
  timerfd_settime(clockWatch_, TFD_TIMER_ABSTIME | TFD_TIMER_CANCEL_ON_SET, &spec, nullptr);
}

ReminderTimer::Result ReminderTimer::WaitUntil(int64_t fireAtUnix, const std::function<int64_t()>& nowUnix,
                                               int wakeFd) {
  while (true) {
    const int64_t left = fireAtUnix - nowUnix();
    if (left <= 0) return Result::Due;
    itimerspec spec{};
    // left is at least 1 here; a value of 0 would disarm the timer.
    spec.it_value.tv_sec = static_cast<time_t>(std::min(left, kSliceSeconds));
    if (slice_ >= 0) timerfd_settime(slice_, 0, &spec, nullptr);
    pollfd fds[3] = {{slice_, POLLIN, 0}, {clockWatch_, POLLIN, 0}, {wakeFd, POLLIN, 0}};
    // poll skips negative descriptors, so without a slice timer the 1000 ms timeout takes its
    // place.
    const int n = poll(fds, wakeFd >= 0 ? 3 : 2, slice_ >= 0 ? -1 : 1000);
    // An interrupted poll leaves revents at 0 and the loop goes round again; other errors count as
    // Woken.
    if (n < 0 && errno != EINTR) return Result::Woken;
    if (wakeFd >= 0 && (fds[2].revents & POLLIN)) return Result::Woken;
    uint64_t expirations = 0;
    if (fds[0].revents & POLLIN) (void)!read(slice_, &expirations, sizeof expirations);
    if (fds[1].revents & POLLIN) {
      // ECANCELED: the clock was set. Re-arm and look at the clock again.
      (void)!read(clockWatch_, &expirations, sizeof expirations);
      ArmClockWatch();
    }
  }
}
