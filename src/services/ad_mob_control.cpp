#include "services/ad_mob_control.h"

void AdMobControl::Init() {}

bool AdMobControl::IsRewardLoaded(bool /*checkDailyLimit*/) {
  return false;
}

bool AdMobControl::ShowReward(bool /*checkDailyLimit*/) {
  return false;
}

bool AdMobControl::rewardShowing() {
  return false;
}
