/*
 * Reads the system clock and shifts it by a movable offset and a zone offset, each of which can be
 * set from outside. A source set with SetSource replaces only LocalNowTicks; UtcNowTicks and
 * UtcToLocalTicks do not consult it.
 */
#include "core/wall_clock.h"

#include <atomic>
#include <ctime>

namespace {
constexpr int64_t kTicksPerSecond = 10'000'000;
constexpr int64_t kUnixEpochTicks = 621'355'968'000'000'000LL;  // 1970-01-01 in ticks since 0001-01-01

std::atomic<int64_t> g_offsetTicks{0};
std::function<int64_t()> g_source;
std::optional<int64_t> g_utcOffset;

// Returns seconds, not ticks, so callers multiply by kTicksPerSecond. The zone is looked up at the
// given instant, so summer time follows the moved clock.
int64_t ZoneOffsetAt(int64_t utcTicks) {
  if (g_utcOffset) return *g_utcOffset;
  time_t unix = static_cast<time_t>((utcTicks - kUnixEpochTicks) / kTicksPerSecond);
  struct tm local {};
  localtime_r(&unix, &local);
  return local.tm_gmtoff;
}
}  // namespace

int64_t WallClock::UtcNowTicks() {
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  // Nanoseconds divided by 100 are ticks; the remainder is dropped.
  return kUnixEpochTicks + static_cast<int64_t>(ts.tv_sec) * kTicksPerSecond + ts.tv_nsec / 100 +
         g_offsetTicks.load(std::memory_order_relaxed);
}

int64_t WallClock::LocalNowTicks() {
  if (g_source) return g_source();
  const int64_t utc = UtcNowTicks();
  return utc + ZoneOffsetAt(utc) * kTicksPerSecond;
}

int64_t WallClock::UtcToLocalTicks(int64_t utcTicks) {
  return utcTicks + ZoneOffsetAt(utcTicks) * kTicksPerSecond;
}

void WallClock::SetOffsetSeconds(double seconds) {
  g_offsetTicks.store(static_cast<int64_t>(seconds * kTicksPerSecond), std::memory_order_relaxed);
}
double WallClock::OffsetSeconds() {
  return static_cast<double>(g_offsetTicks.load()) / kTicksPerSecond;
}
void WallClock::SetSource(std::function<int64_t()> localTicks) {
  g_source = std::move(localTicks);
}
void WallClock::SetUtcOffsetSeconds(std::optional<int64_t> seconds) {
  g_utcOffset = seconds;
}
