#pragma once
// The two store calls a synchronisation makes, kept in one place: the tank's first day and the growth check.
#include "core/date_time.h"

namespace growth_check {
// Offers `date` as the tank's first day; the store keeps only the first one it is given.
void OfferFirstDay(DateTime date);
// One growth step for all fish; with `showPopup`, growth is handed to ClockHooks::announceGrowth.
void CheckGrowUp(bool showPopup);
}  // namespace growth_check
