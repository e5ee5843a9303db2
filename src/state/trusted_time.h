#pragma once
// TrustedTime: the trusted date that the game rules count days by. The clock (TimeServer) writes it after
// each synchronisation; the store and the rules below the clock read it here, so they never reach up to the
// clock itself. Until the first synchronisation currentDate() is the device's local clock.
#include "core/date_time.h"
#include "core/static_reset.h"

struct TrustedTime {
  // The last server time and the real-time counter (single precision, as stored) when it arrived.
  static inline DateTime ntpDate{};
  static inline float rcvAppDate = 0;
  static inline bool succeeded = false;

  static DateTime currentDate();
  // Back to "never synchronised" (tests).
  static void Reset();
  static inline const StaticReset staticReset_{Layer::State, &Reset};
};
