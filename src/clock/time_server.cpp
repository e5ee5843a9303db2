#include "clock/time_server.h"

#include "platform/engine/time.h"

DateTime TimeServer::currentDate() {
  if (!succeeded) return DateTime::Now();
  return ntpDate.AddSeconds(Time::realtimeSinceStartup() - rcvAppDate);
}
