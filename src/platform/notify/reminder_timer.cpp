/*
 * Waits for a moment on a clock that the caller supplies, or for activity on the caller's
 * descriptors. Each pass of the loop reads the clock afresh, arms a one-shot timer for the shorter
 * of the time left and one slice, and polls it beside the clock-change timer. No remaining time is
 * carried between passes, so the clock alone decides what is due.
 */
#include "platform/notify/reminder_timer.h"

#include <poll.h>
#include <sys/timerfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <limits>

namespace {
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
                                               std::vector<int> wakeFds) {
  while (true) {
    const int64_t left = fireAtUnix - nowUnix();
    if (left <= 0) return Result::Due;
    itimerspec spec{};
    // With 150 seconds left, undisturbed passes sleep 60, 60 and 30 seconds.
    spec.it_value.tv_sec = static_cast<time_t>(std::min(left, kSliceSeconds));
    if (slice_ >= 0) timerfd_settime(slice_, 0, &spec, nullptr);
    std::vector<pollfd> fds = {{slice_, POLLIN, 0}, {clockWatch_, POLLIN, 0}};
    for (int fd : wakeFds)
      if (fd >= 0) fds.push_back({fd, POLLIN, 0});
    // poll ignores negative descriptors, so the two timers keep slots 0 and 1 even if creation
    // failed; without the slice timer a 1000 ms timeout drives the loop.
    const int n = poll(fds.data(), fds.size(), slice_ >= 0 ? -1 : 1000);
    if (n < 0 && errno != EINTR) return Result::Woken;
    for (size_t i = 2; i < fds.size(); ++i)
      if (fds[i].revents & (POLLIN | POLLHUP | POLLERR)) return Result::Woken;
    uint64_t expirations = 0;
    if (fds[0].revents & POLLIN) (void)!read(slice_, &expirations, sizeof expirations);
    if (fds[1].revents & POLLIN) {
      // ECANCELED: the clock was set. Re-arm and look at the clock again.
      (void)!read(clockWatch_, &expirations, sizeof expirations);
      ArmClockWatch();
    }
  }
}
