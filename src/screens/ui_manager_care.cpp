// UIManager's care actions: cleaning with its two effects and popup, the feeding popup, the daily bonuses
// (300 gold each, once per trusted calendar day), the growth popup and the one review request.
//
// A bonus is stored the moment its day is used up, not when its popup closes: a popup replaced by another,
// or the game quitting first, must not lose gold the player has earned. The shown counter still counts up
// only once the popup is gone, because the gold counter holds still while a popup is open.
#include "clock/time_server.h"
#include "platform/engine/engine.h"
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

void UIManager::OnClickCleanup() {
  // The first popup would be replaced and its bonus record lost; one cleaning at a time.
  if (PopupWindow::isActive()) return;
  if (DataManager::tutorial_status.Get() == P1_CLEAN_UP && handClean) handClean->Hide();
  ShowCleanUpBonus();
  if (ParticleSystem* p = cleanupParticle.Get()) p->Play();
  Invoke("OnCleanup", 1.0, [this] { OnCleanup(); });
  AnalyticsManager::Log("ClickCleanup");
  if (SoundManager* sm = SoundManager::instance()) sm->Play(SoundType::CLICK, false, 1, false, 0);
}

void UIManager::OnCleanup() {
  if (ParticleSystem* p = cleanedParticle.Get()) p->Play();
}

void UIManager::ShowCleanUpBonus() {
  std::string text = LanguageHelper::GetText(TextType::MessageCleanUp);
  const bool cleanup_bonus = CareRules::ClaimCleanUpBonus();
  if (cleanup_bonus) {
    text += CompositeFormat::Format(LanguageHelper::GetText(TextType::MessageCleanUpBonus), CareRules::BONUS_GOLD);
  }
  PopupWindow* popup = PopupWindow::instance();
  if (!popup) return;
  popup->SetText(text);
  popup->SetButtonText(GetOKButtonString(cleanup_bonus), "", "");
  Ref<UIManager> self(this);
  popup->Show(
      2.7f,
      [self] {
        if (self) self->HidePrompt();
      },
      [self](CLOSE_TYPE) {
        if (DataManager::reviewAsked == 0 && PastFirstDay() && self) self->ShowReviewPopup();
        if (DataManager::tutorial_status.Get() == P1_CLEAN_UP) DataManager::tutorial_status = P2_FEED;
      },
      false, false, 676);
}

void UIManager::ShowFeedBonus() {
  std::string text = LanguageHelper::GetText(TextType::MessageFeedComplete);
  const bool feed_bonus = CareRules::ClaimFeedBonus();
  if (feed_bonus) {
    text += CompositeFormat::Format(LanguageHelper::GetText(TextType::MessageFeedCompleteBonus), CareRules::BONUS_GOLD);
  }
  PopupWindow* popup = PopupWindow::instance();
  if (!popup) return;
  popup->SetText(text);
  popup->SetButtonText(GetOKButtonString(feed_bonus), "", "");
  Ref<UIManager> self(this);
  popup->Show(
      1.0f, nullptr,
      [self](CLOSE_TYPE) {
        if (DataManager::tutorial_status.Get() == P2_FEED) {
          DataManager::tutorial_status = P3_END;
          if (NotificationsManager* n = NotificationsManager::instance()) n->ShowAuthorization();
        } else if (DataManager::reviewAsked == 0 && PastFirstDay() && self) {
          self->ShowReviewPopup();
        }
      },
      false, false, 676);
}

void UIManager::ShowGrewUp(float mm) {
  std::string text = CompositeFormat::Format(LanguageHelper::GetText(TextType::MessageGrewUp), mm);
  const bool offer = AdMobControl::IsRewardLoaded(true);
  if (offer) text += "\n\n\n\n";  // room for the Reward button under the text
  PopupWindow* popup = PopupWindow::instance();
  if (!popup) return;
  popup->SetText(text);
  popup->SetButtonText(LanguageHelper::GetText(TextType::BtnOK), "", LanguageHelper::GetText(TextType::ButtonWatchAd));
  popup->Show(
      0.3f, nullptr,
      [](CLOSE_TYPE type) {
        if (type != CLOSE_TYPE::REWARD) return;
        DataManager::UserGoldView = static_cast<float>(static_cast<int32_t>(DataManager::UserGold));
        AdMobControl::ShowReward(true);
        AnalyticsManager::Log("ClickRewardAdGrew");
      },
      false, offer, 676);
}

std::string UIManager::GetOKButtonString(bool isBonus) {
  return LanguageHelper::GetText(isBonus ? TextType::BtnClaim : TextType::BtnClose);
}

void UIManager::ShowReviewPopup() {
  if (MyReviewManager* review = MyReviewManager::instance()) review->RequestReview();
  DataManager::reviewAsked = 2;
}
