#pragma once
// CarePopups: the popups of caring for the tank. Cleaning with its two effects and popup, the feeding popup,
// the daily bonuses (CareRules: BONUS_GOLD each, once per trusted calendar day), the growth popup, the
// rewarded video's payment and the one review request.
//
// A bonus is stored the moment its day is used up, not when its popup closes: a popup replaced by another,
// or the game quitting first, must not lose gold the player has earned. The shown counter still counts up
// only once the popup is gone, because the gold counter holds still while a popup is open.
#include <string>

class UIManager;

class CarePopups {
 public:
  explicit CarePopups(UIManager& ui) : ui_(ui) {}

  void OnClickCleanup();
  void OnCleanup();
  void ShowCleanUpBonus();
  void ShowFeedBonus();
  void ShowGrewUp(float mm);
  static std::string GetOKButtonString(bool isBonus);
  void ShowReviewPopup();
  // Rewarded video: pays 200 gold and shows what it added to the displayed gold; the gold line counts up by
  // that amount once the popup closes.
  static void ShowRewardEarnedPopup();

 private:
  UIManager& ui_;
};
