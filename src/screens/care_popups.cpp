/*
 * Builds the care popups' texts, has CareRules claim the daily bonuses, and leaves what follows a
 * popup to the callbacks handed to PopupWindow. Gold is settled before the window is looked up, so
 * a missing window costs the message but not the payment. Closing callbacks move the tutorial from
 * cleaning to feeding and from feeding to its end, and may ask for the review. Callbacks that use
 * the UIManager hold a Ref and test it first, since the screen may be gone by then.
 */
#include "screens/care_popups.h"

#include <cmath>

#include "clock/time_server.h"
#include "platform/engine/object.h"
#include "platform/render/particle_system.h"
#include "screens/hand_instruction.h"
#include "screens/ui_manager.h"
#include "services/ad_mob_control.h"
#include "services/analytics_manager.h"
#include "services/my_review_manager.h"
#include "services/notifications_manager.h"
#include "services/sound_manager.h"
#include "state/care_rules.h"
#include "state/data_manager.h"
#include "text/composite_format.h"
#include "text/language_helper.h"

namespace {
// At least one whole calendar day since the first day of play.
bool PastFirstDay() {
  return CalendarDaysBetween(DataManager::start_time.Get(), TimeServer::currentDate()) >= 1;
}
}  // namespace

void CarePopups::OnClickCleanup() {
  // The first popup would be replaced and its bonus record lost; one cleaning at a time.
  if (PopupWindow::isActive()) return;
  if (DataManager::tutorial_status.Get() == P1_CLEAN_UP && ui_.handClean) ui_.handClean->Hide();
  ShowCleanUpBonus();
  if (ParticleSystem* p = ui_.cleanupParticle.Get()) p->Play();
  // The second effect starts 1 s after the click, inside the popup's 2.7 s delay, so both effects
  // get their time before the window opens.
  ui_.Invoke("OnCleanup", 1.0, [this] { OnCleanup(); });
  AnalyticsManager::Log("ClickCleanup");
  if (SoundManager* sm = SoundManager::instance()) sm->Play(SoundType::CLICK);
}

void CarePopups::OnCleanup() {
  if (ParticleSystem* p = ui_.cleanedParticle.Get()) p->Play();
}

void CarePopups::ShowCleanUpBonus() {
  std::string text = LanguageHelper::GetText(TextType::MessageCleanUp);
  // Claiming uses up the day, so the result is kept for the button text below instead of being
  // asked for again.
  const bool cleanup_bonus = CareRules::ClaimCleanUpBonus();
  if (cleanup_bonus) {
    // Appended with no separator: a line break between the two sentences has to be part of the
    // translated text.
    text += CompositeFormat::Format(LanguageHelper::GetText(TextType::MessageCleanUpBonus), CareRules::BONUS_GOLD);
  }
  PopupWindow* popup = PopupWindow::instance();
  // Leaving here also drops the callbacks, so the tutorial stays in its cleaning phase.
  if (!popup) return;
  popup->SetText(text);
  popup->SetButtonText(GetOKButtonString(cleanup_bonus), "", "");
  Ref<UIManager> self(&ui_);
  popup->Show({.delay = 2.7f,
               .start_callback =
                   [self] {
                     if (self) self->prompts.HidePrompt();
                   },
               .end_callback =
                   [self](CLOSE_TYPE) {
                     if (DataManager::reviewAsked == 0 && PastFirstDay() && self) self->carePopups.ShowReviewPopup();
                     // Needs no UIManager, so it runs even when self is gone. The phase test keeps
                     // a later cleaning from sending the tutorial back to feeding.
                     if (DataManager::tutorial_status.Get() == P1_CLEAN_UP) DataManager::tutorial_status = P2_FEED;
                   }});
}

void CarePopups::ShowFeedBonus() {
  std::string text = LanguageHelper::GetText(TextType::MessageFeedComplete);
  const bool feed_bonus = CareRules::ClaimFeedBonus();
  if (feed_bonus) {
    text += CompositeFormat::Format(LanguageHelper::GetText(TextType::MessageFeedCompleteBonus), CareRules::BONUS_GOLD);
  }
  PopupWindow* popup = PopupWindow::instance();
  if (!popup) return;
  popup->SetText(text);
  popup->SetButtonText(GetOKButtonString(feed_bonus), "", "");
  Ref<UIManager> self(&ui_);
  popup->Show({.delay = 1.0f, .end_callback = [self](CLOSE_TYPE) {
                 // The close that ends the tutorial asks for notifications and skips the review,
                 // so the player doesn't meet two requests at once; the review waits for a later
                 // close.
                 if (DataManager::tutorial_status.Get() == P2_FEED) {
                   DataManager::tutorial_status = P3_END;
                   if (NotificationsManager* n = NotificationsManager::instance()) n->ShowAuthorization();
                 } else if (DataManager::reviewAsked == 0 && PastFirstDay() && self) {
                   self->carePopups.ShowReviewPopup();
                 }
               }});
}

void CarePopups::ShowGrewUp(float mm) {
  std::string text = CompositeFormat::Format(LanguageHelper::GetText(TextType::MessageGrewUp), mm);
  // Asked once and kept, so the space left in the text and the Reward button agree even if the
  // video's state changes meanwhile.
  const bool offer = AdMobControl::IsRewardLoaded(true);
  if (offer) text += "\n\n\n\n";  // room for the Reward button under the text
  PopupWindow* popup = PopupWindow::instance();
  if (!popup) return;
  popup->SetText(text);
  popup->SetButtonText(LanguageHelper::GetText(TextType::BtnOK), "", LanguageHelper::GetText(TextType::ButtonWatchAd));
  popup->Show({.delay = 0.3f,
               .end_callback =
                   [](CLOSE_TYPE type) {
                     if (type != CLOSE_TYPE::REWARD) return;
                     // Brings the shown gold level with the owned gold before the video, so the
                     // difference reported afterwards is the reward alone. With 1250 shown and
                     // 1300 owned, the popup would otherwise announce 250 instead of 200.
                     DataManager::UserGoldView = static_cast<float>(static_cast<int32_t>(DataManager::UserGold));
                     AdMobControl::ShowReward(true);
                     AnalyticsManager::Log("ClickRewardAdGrew");
                   },
               .showReward = offer});
}

std::string CarePopups::GetOKButtonString(bool isBonus) {
  return LanguageHelper::GetText(isBonus ? TextType::BtnClaim : TextType::BtnClose);
}

void CarePopups::ShowReviewPopup() {
  if (MyReviewManager* review = MyReviewManager::instance()) review->RequestReview();
  // Set even when there is no manager to take the request. The closing callbacks ask at 0, so this
  // stops them from asking again.
  DataManager::reviewAsked = 2;
}

void CarePopups::ShowRewardEarnedPopup() {
  DataManager::UserGold = DataManager::UserGold + AdMobControl::REWARD_GOLD;
  // Measured against the shown gold, not copied from REWARD_GOLD: with 1000 shown, 1030 owned and
  // 200 paid, the popup says 230, which is what the counter still has to climb.
  const int shown = static_cast<int>(std::lround(DataManager::UserGold - DataManager::UserGoldView.Get()));
  PopupWindow* popup = PopupWindow::instance();
  if (!popup) return;  // the gold is paid all the same
  popup->SetText(CompositeFormat::Format(LanguageHelper::GetText(TextType::MessageRewardEarned), shown));
  popup->SetButtonText(LanguageHelper::GetText(TextType::BtnClaim), "", "");
  popup->Show({.end_callback = [](CLOSE_TYPE) {}});
}
