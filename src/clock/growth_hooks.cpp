/*
 * Sets the store's start date and passes positive growth to announceGrowth, provided that callback
 * has been set.
 */
#include "clock/growth_hooks.h"

#include "state/data_manager.h"
#include "state/fish_data.h"

namespace growth_hooks {
void OfferFirstDay(DateTime date) {
  DataManager::start_time = date;
}

void CheckGrowUp(bool showPopup) {
  const float grown = FishData::CheckGrowUp(showPopup);
  if (grown > 0 && announceGrowth) announceGrowth(grown);
}
}  // namespace growth_hooks
