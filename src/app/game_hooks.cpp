#include "app/game_hooks.h"

#include "clock/growth_hooks.h"
#include "clock/time_server.h"
#include "cloud/data_transfer_popup.h"
#include "platform/engine/application.h"
#include "platform/engine/game_object.h"
#include "platform/engine/object.h"
#include "platform/engine/scene.h"
#include "screens/options.h"
#include "screens/popup_window.h"
#include "screens/shop.h"
#include "screens/ui_manager.h"
#include "services/ad_mob_control.h"
#include "state/data_manager.h"
#include "state/fish_data.h"
#include "tank/boids_manager.h"
#include "tank/fish_type.h"
#include "tank/main_scene_controller.h"
#include "tank/tank_hooks.h"

void InstallGameHooks() {
  TimeServer::startUpDone = [] { return UIManager::IsInited(); };
  growth_hooks::announceGrowth = [](float mm) { UIManager::showGlowSizeFlag = mm; };
  FishData::resizeFishBody = [](GameObject* body, float scale) {
    if (auto* type = body->GetComponent<FishType>()) type->UpdateScale(scale);
  };
  FishData::deleteFishBody = [](GameObject* body) {
    if (BoidsManager::hasInstance() || Scene::active()->FindObjectOfType<BoidsManager>()) {
      BoidsManager::instance()->DeleteFish(body);
    } else {
      GameObject::Destroy(body);
    }
  };
  TankHooks::tankCovered = [] { return PopupWindow::isActive() || Shop::isActive || Options::isActive; };
  TankHooks::showFeedBonus = [] {
    if (UIManager* ui = UIManager::instance()) ui->ShowFeedBonus();
  };
  // A new player's first fish goes into the tank as it is chosen.
  UIManager::createFishBody = [](const std::shared_ptr<FishData>& fish) {
    if (BoidsManager* boids = BoidsManager::instance()) boids->CreateFish(*fish);
  };
  AdMobControl::showRewardEarnedPopupHook = [] { UIManager::ShowRewardEarnedPopup(); };
  Main::substrateChanged = [] {
    if (UIManager* ui = UIManager::instance()) ui->UpdateFloorPosition();
  };
  Options::openDataTransfer = [] { DataTransferPopup::Open(); };
  Shop::createFishBody = [](const std::shared_ptr<FishData>& fish) {
    if (BoidsManager* boids = BoidsManager::instance()) boids->CreateFish(*fish);
  };
  // The swimming flock decides the keep limit; a scene without one (a test's) counts the records.
  Shop::tankFishCount = [] {
    if (!Scene::active() || !Scene::active()->FindObjectOfType<BoidsManager>())
      return static_cast<int>(DataManager::player_fish_list.size());
    return static_cast<int>(BoidsManager::fishCount);
  };
  Main::showSaveError = [](const std::string& message, const std::string& quit) {
    PopupWindow* popup = PopupWindow::instance();
    if (!popup || PopupWindow::isActive()) return false;
    popup->SetText(message);
    popup->SetButtonText(quit, "", "");
    popup->Show(
        0, nullptr, [](CLOSE_TYPE) { Application::Quit(0); }, false, false, 676);
    return true;
  };
}
