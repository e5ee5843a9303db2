/*
 * Runs a purchase from price check to payment through the shared popup window. Each path reads the
 * price, turns to the not-enough-gold popup if the player cannot pay, and otherwise asks for
 * confirmation. Only the OK callback changes stored data: it writes gold and goods in one
 * SaveBatch, then updates the tank, shows a message and calls the caller back. Substrate, ornament
 * and plant share one routine driven by an ItemKind, while fish have their own because they add an
 * entry to a list.
 */
#include "screens/shop_purchase.h"

#include <algorithm>

#include "clock/time_server.h"
#include "screens/popup_window.h"
#include "screens/shop.h"
#include "screens/ui_manager.h"
#include "services/ad_mob_control.h"
#include "services/analytics_manager.h"
#include "state/data_manager.h"
#include "state/fish_data.h"
#include "tank/boids_manager.h"
#include "tank/main_scene_controller.h"
#include "text/composite_format.h"
#include "text/language_helper.h"

namespace {

// Null without a main screen or when its Main is gone. The purchase still stands then; only the
// immediate change in the tank is skipped.
Main* TankDressing() {
  UIManager* ui = UIManager::instance();
  return ui ? ui->main.Get() : nullptr;
}

// Yes/No with the message and the thumbnail; `onYes` runs only for OK.
void ShowConfirm(const std::string& message, Sprite* thumb, float x, float y, float w, float h,
                 std::function<void()> onYes) {
  // Without a popup window nobody can answer, so `onYes` is dropped and nothing is bought.
  PopupWindow* popup = PopupWindow::instance();
  if (!popup) return;
  popup->SetText(message);
  popup->SetButtonText(LanguageHelper::GetText(TextType::BtnYes), LanguageHelper::GetText(TextType::BtnNo), "");
  popup->Show({.end_callback =
                   [onYes = std::move(onYes)](CLOSE_TYPE type) {
                     if (type == CLOSE_TYPE::OK) onYes();
                   },
               .showCancel = true});
  popup->SetThumbnail(thumb, x, y, w, h);
}

// What differs between the three item kinds. `owned` is the highest id bought so far, since items
// are sold in id order, and `chosen` is the id in use. Both have the same type, so swapping them
// in an initializer still compiles.
struct ItemKind {
  int32_t (*price)();
  StoredValue<int32_t>& owned;
  StoredValue<int32_t>& chosen;
  void (Main::*apply)();
  float x, y, w, h;  // thumbnail placement in the popup's picture frame
};

void ShowItemConfirm(const ItemKind& kind, ShopPurchase::Callback callback, Sprite* thumb) {
  const int32_t price = kind.price();
  // Gold equal to the price is enough: 200 gold buys an item for 200 and leaves 0.
  if (DataManager::UserGold < price) {
    ShopPurchase::ShowNotEnoughGold();
    return;
  }
  const std::string message = CompositeFormat::Format(LanguageHelper::GetText(TextType::ShopItemConfirm), price);
  // The callback runs after this function has returned, so it takes a copy of `kind`. The copy's
  // references still point to the stored values, not to the caller's temporary, so the writes
  // reach the real counters.
  ShowConfirm(
      message, thumb, kind.x, kind.y, kind.w, kind.h, [kind, price, callback = std::move(callback)] {
        {
          SaveBatch batch;  // the gold and the item are one change
          DataManager::UserGold = DataManager::UserGold - price;
          // A negative counter from an edited file buys the first item, the one that was priced.
          const int32_t bought = std::max<int32_t>(kind.owned, 0) + 1;
          kind.owned = bought;
          kind.chosen = bought;
        }
        // The batch's block has closed by now, so the tank, the message and the callback work with
        // the finished purchase.
        if (Main* m = TankDressing()) (m->*kind.apply)();
        UIManager::ShowMessage(LanguageHelper::GetText(TextType::ShopPurchasedItem), 0.3f, PopupWindow::DEFAULT_HEIGHT, nullptr);
        if (callback) callback();
      });
}
}  // namespace

void ShopPurchase::ShowPurchaseConfirmPopup(int32_t fish_id, Callback callback, Sprite* thumbSprite, float posY) {
  const int32_t price = DataManager::GetFishPrice(fish_id);
  if (DataManager::UserGold < price) {
    ShowNotEnoughGold();
    return;
  }
  const std::string& name = LanguageHelper::GetFishName(fish_id);
  const std::string message =
      CompositeFormat::Format(LanguageHelper::GetText(TextType::ShopPurchaseConfirm), name, std::to_string(price));
  ShowConfirm(message, thumbSprite, 0, posY, 280, 200,
              [fish_id, price, callback = std::move(callback)] {
                // Declared outside the batch's block because the tank needs the new fish after the
                // batch has ended.
                std::shared_ptr<FishData> fish;
                {
                  SaveBatch batch;  // the gold and the fish are one change
                  DataManager::UserGold = DataManager::UserGold - price;
                  fish = DataManager::AddPlayerFish(fish_id, TimeServer::currentDate(), 1);
                  FishData::CheckGrowUp(false);
                  // The growth check stores the list only when a fish grew; the new fish must be kept either way.
                  DataManager::SavePlayerFishList();
                }
                // The fish is already in the saved list, so a missing BoidsManager costs only its
                // immediate appearance, not the purchase.
                if (BoidsManager* boids = BoidsManager::instance()) boids->CreateFish(*fish);
                UIManager::ShowMessage(CompositeFormat::Format(LanguageHelper::GetText(TextType::ShopPurchasedFish),
                                                               LanguageHelper::GetFishName(fish_id)),
                                       0.3f, PopupWindow::DEFAULT_HEIGHT, nullptr);
                if (callback) callback();
                AnalyticsManager::Log("BoughtFish", "message", std::to_string(fish_id));
              });
}

void ShopPurchase::ShowSubstrateConfirmPopup(Callback callback, Sprite* thumbSprite) {
  // The substrate's tile, large and low, so that the frame shows a close-up of its gravel.
  ShowItemConfirm({&DataManager::GetSubstratePrice, DataManager::SubstrateMax, DataManager::substrate,
                   &Main::UpdateSubstrate, 0, -365, 1024, 1024},
                  std::move(callback), thumbSprite);
}

void ShopPurchase::ShowDecoConfirmPopup(Callback callback, Sprite* thumbSprite) {
  // The owned counter comes before the chosen id, as ItemKind declares them; the same holds for
  // the substrate and the plant.
  ShowItemConfirm(
      {&DataManager::GetDecoPrice, DataManager::DecoMax, DataManager::deco, &Main::UpdateDeco, 0, 0, 280, 200},
      std::move(callback), thumbSprite);
}

void ShopPurchase::ShowPlantConfirmPopup(Callback callback, Sprite* thumbSprite) {
  ShowItemConfirm(
      {&DataManager::GetPlantPrice, DataManager::PlantMax, DataManager::plant, &Main::UpdatePlant, 30, 0, 200, 200},
      std::move(callback), thumbSprite);
}

void ShopPurchase::ShowNotEnoughGold() {
  PopupWindow* popup = PopupWindow::instance();
  if (!popup) return;
  // Asked once, so the extra lines in the text and the reward button always agree, even if a video
  // becomes ready in between.
  const bool offer = AdMobControl::IsRewardLoaded(true);
  std::string text = LanguageHelper::GetText(TextType::ShopNotEnoughGold);
  // The blank lines lengthen the message only when the reward button is shown with it.
  if (offer) text += "\n\n\n";
  popup->SetText(text);
  popup->SetButtonText(LanguageHelper::GetText(TextType::BtnClose), "",
                       LanguageHelper::GetText(TextType::ButtonWatchAd));
  popup->Show({.end_callback =
                   [](CLOSE_TYPE type) {
                     if (type != CLOSE_TYPE::REWARD) return;
                     // Sets the displayed gold to the real amount before the video starts, so the
                     // count-up begins there: with 150 gold, the reward of 200 runs from 150 to
                     // 350.
                     DataManager::UserGoldView = static_cast<float>(DataManager::UserGold.Get());
                     AdMobControl::ShowReward(true);
                     AnalyticsManager::Log("ClickRewardAdNotEnough");
                   },
               .showReward = offer});
}
