#include "state/trusted_time.h"

#include "platform/engine/time.h"

DateTime TrustedTime::currentDate() {
  if (!succeeded) return DateTime::Now();
  // The elapsed time is taken in single precision, as the stored counter is.
  const float elapsed = static_cast<float>(Time::realtimeSinceStartup()) - rcvAppDate;
  return ntpDate.AddSeconds(elapsed);
}

void TrustedTime::Reset() {
  ntpDate = DateTime{};
  rcvAppDate = 0;
  succeeded = false;
}
