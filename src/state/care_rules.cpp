/*
 * Applies the bonus and eating rules to the save. Everything goes through DataManager's values,
 * whose reads and writes follow rules of their own, so the order of the steps matters.
 */
#include "state/care_rules.h"

#include <algorithm>
#include <cmath>

#include "state/trusted_time.h"
#include "state/data_manager.h"

// Each claim is one change of the save (date and gold together), so a crash never pays twice or loses the pay.
bool CareRules::ClaimCleanUpBonus() {
  SaveBatch batch;
  const bool due = DataManager::CanGetCleanUpBonus();
  DataManager::cleanup_date = TrustedTime::currentDate();
  if (due) DataManager::UserGold = DataManager::UserGold + BONUS_GOLD;
  return due;
}

bool CareRules::ClaimFeedBonus() {
  if (!DataManager::CanGetFeedBonus()) return false;
  SaveBatch batch;
  DataManager::feed_bonus_date = TrustedTime::currentDate();
  DataManager::UserGold = DataManager::UserGold + BONUS_GOLD;
  return true;
}

int32_t CareRules::BiteGain(int fishCount) {
  const int fish = std::max(1, fishCount);
  // One fish gains 100 / 5 = 20 and three gain 100 / 15, rounded to 7; from four fish on the
  // divisor stays at 20 and the gain at 5.
  return static_cast<int32_t>(std::lround(100.0 / std::min(20, fish * 5)));
}

CareRules::Bite CareRules::EatPellet(int fishCount, bool fullMeal) {
  Bite bite;
  DataManager::satiety_rate.StoreAutoFeedFloor();
  bite.before = DataManager::satiety_rate;
  bite.after = bite.before;
  const int32_t gain = BiteGain(fishCount);
  if (fullMeal || bite.before + gain < 100) {
    DataManager::satiety_rate = bite.before + gain;
    // Read back because the setter limits the sum: 95 + 20 is stored as 100.
    bite.after = DataManager::satiety_rate;
    bite.counted = true;
    bite.filledUp = bite.before != 100 && bite.after == 100;
  }
  return bite;
}
