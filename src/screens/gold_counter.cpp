/*
 * Moves the shown gold towards the owned gold one step a call and opens a waiting growth popup;
 * both pause while a reward video shows or the tank is covered.
 */
#include "screens/gold_counter.h"

#include <cmath>

#include "screens/ui_manager.h"
#include "services/ad_mob_control.h"
#include "state/care_rules.h"
#include "state/data_manager.h"

void GoldCounter::Step() {
  if (AdMobControl::rewardShowing || CareRules::TankCovered()) return;
  // The gold first: its first load sets the shown amount.
  const float gold = static_cast<float>(static_cast<int32_t>(DataManager::UserGold));
  const float view = DataManager::UserGoldView;
  // Less than 1 apart, the view takes the exact amount, as fractional steps might miss it.
  if (std::fabs(view - gold) < 1) {
    DataManager::UserGoldView = gold;
  } else {
    DataManager::UserGoldView = view + DataManager::UserGoldViewStep;
  }
  if (UIManager::showGlowSizeFlag > 0) {
    ui_.carePopups.ShowGrewUp(UIManager::showGlowSizeFlag);
    UIManager::showGlowSizeFlag = 0;
  }
}
