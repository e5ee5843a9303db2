#pragma once
// TimeServer: the trusted clock. Until the first synchronisation currentDate() is the device's local clock
// and succeeded is false.
#include "core/date_time.h"
#include "platform/engine/component.h"

class TimeServer : public Component {
 public:
  static inline DateTime ntpDate{};
  static inline float rcvAppDate = 0;
  static inline bool succeeded = false;
  static inline bool nistTried = false;
  static inline int server_index = 0;

  // The trusted current date: the last server time advanced by the real-time counter since it was taken,
  // or the device's local clock before the first synchronisation.
  static DateTime currentDate();
};
