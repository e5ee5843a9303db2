#pragma once
// The two store calls a synchronisation makes, kept in one place: the tank's first day and the growth check.
#include <functional>

#include "core/date_time.h"

namespace growth_hooks {
// Offers `date` as the tank's first day; the store keeps only the first one it is given.
void OfferFirstDay(DateTime date);
// One growth step for all fish; with `showPopup`, growth is handed to announceGrowth.
void CheckGrowUp(bool showPopup);
// Takes the growth in millimetres to announce (the main screen's flag; app installs it).
inline std::function<void(float)> announceGrowth;
}  // namespace growth_hooks
