#include "clock/growth_hooks.h"

#include "clock/time_server.h"
#include "platform/engine/log.h"

// The game state store is not in the tree yet: until it is, the first day is only logged and the growth
// check does no more than its opening log line.
namespace growth_hooks {
void OfferFirstDay(DateTime date) {
  Debug::Log("first day offered " + date.ToString());
}

void CheckGrowUp(bool showPopup) {
  Debug::Log(std::string("CheckGrowUp showPopup=") + (showPopup ? "True" : "False") +
             " /currentDate=" + TimeServer::currentDate().ToString());
}
}  // namespace growth_hooks
