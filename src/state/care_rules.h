#pragma once
// CareRules: the care rules that act, as opposed to the values derived from dates (DataManager's
// satiety_rate, cleanliness, day_count): claiming the two daily bonuses, what one bite of food is worth, and
// whether something covers the tank. The tank, the screens and the tests all go through these; none works a
// rule out again.
//
// Main thread only.
#include <cstdint>

#include "core/static_reset.h"

class CareRules {
 public:
  CareRules() = delete;

  // Gold paid by each daily care bonus.
  static constexpr int32_t BONUS_GOLD = 300;

  // A cleaning: stores cleanup_date = now whether or not it pays; pays BONUS_GOLD when the bonus was due
  // (DataManager::CanGetCleanUpBonus before the date moved). Returns whether it paid.
  static bool ClaimCleanUpBonus();
  // The fish just filled up: when the bonus is due (DataManager::CanGetFeedBonus), stores feed_bonus_date =
  // now and pays BONUS_GOLD. Returns whether it paid.
  static bool ClaimFeedBonus();

  // What one pellet adds to satiety_rate with `fishCount` fish in the tank (fewer than one counts as one):
  // 100 / min(20, 5 x fish), rounded to the nearest percent.
  static int32_t BiteGain(int fishCount);

  struct Bite {
    int32_t before = 0;     // satiety_rate before the bite
    int32_t after = 0;      // satiety_rate after it (before, when it did not count)
    bool counted = false;   // whether satiety_rate was written
    bool filledUp = false;  // this bite brought the fish to exactly 100: the feeding popup is due
  };
  // One pellet eaten. It counts when `fullMeal` (food eaten with nothing over the tank), and otherwise only
  // while it leaves the fish below 100, so a covered tank never fills up and never opens the feeding popup.
  static Bite EatPellet(int fishCount, bool fullMeal);

  // Raised while the one popup, the shop or the settings screen is open; their own isActive reads these.
  static inline bool popupOpen = false;
  static inline bool shopOpen = false;
  static inline bool optionsOpen = false;
  // Something covers the tank: taps drop no food, the gold counter holds, eating never fills up.
  static bool TankCovered() { return popupOpen || shopOpen || optionsOpen; }

  // Nothing covers the tank (tests, and the statics reset).
  static void Reset() { popupOpen = shopOpen = optionsOpen = false; }
  static inline const StaticReset staticReset_{Layer::State, &Reset};
};
