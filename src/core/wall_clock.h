#pragma once
// The device's wall clock: local time as DateTime ticks, and UTC-to-local conversion by the system's zone.
// Tests and the scripted device move it with SetOffsetSeconds or pin it with SetSource.
#include <cstdint>
#include <functional>
#include <optional>

class WallClock {
 public:
  // Local wall-clock time in 100 ns ticks since 0001-01-01.
  static int64_t LocalNowTicks();
  static int64_t UtcNowTicks();
  static int64_t UtcToLocalTicks(int64_t utcTicks);

  // Moves the device clock by this many seconds (a player changing the phone's time).
  static void SetOffsetSeconds(double seconds);
  static double OffsetSeconds();
  // Replaces the local clock entirely (nullptr restores the system clock).
  static void SetSource(std::function<int64_t()> localTicks);
  // Pins the zone offset from UTC in seconds (nullopt uses the system's zone).
  static void SetUtcOffsetSeconds(std::optional<int64_t> seconds);
};
