/*
 * Sets the store's start date and runs its growth check, announcing a positive result only if a
 * hook is installed.
 */
#include "clock/growth_check.h"

#include "clock/clock_hooks.h"

#include "state/data_manager.h"
#include "state/fish_data.h"

namespace growth_check {
void OfferFirstDay(DateTime date) {
  DataManager::start_time = date;
}

void CheckGrowUp(bool showPopup) {
  const float grown = FishData::CheckGrowUp(showPopup);
  if (grown > 0 && ClockHooks::announceGrowth) ClockHooks::announceGrowth(grown);
}
}  // namespace growth_check
