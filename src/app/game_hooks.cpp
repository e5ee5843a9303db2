/*
 * Fills the hook slots of the clock, state, services, tank and screens with lambdas that call the
 * layer able to do the work. The lambdas look up their targets when they are called, so they can
 * be installed before the scene's objects exist.
 */
#include "app/game_hooks.h"

#include "app/text_hooks.h"
#include "clock/clock_hooks.h"
#include "cloud/data_transfer_popup.h"
#include "cloud/save_recovery.h"
#include "platform/engine/application.h"
#include "platform/engine/game_object.h"
#include "platform/engine/object.h"
#include "platform/engine/scene.h"
#include "screens/popup_window.h"
#include "screens/screens_hooks.h"
#include "screens/ui_manager.h"
#include "services/services_hooks.h"
#include "state/state_hooks.h"
#include "tank/boids_manager.h"
#include "tank/fish_type.h"
#include "tank/tank_hooks.h"

void InstallGameHooks() {
  // platform overlays -> text tables
  InstallTextHooks();
  // clock -> screens
  ClockHooks::startUpDone = [] { return UIManager::IsInited(); };
  ClockHooks::announceGrowth = [](float mm) { UIManager::showGlowSizeFlag = mm; };
  // state -> tank
  StateHooks::resizeFishBody = [](GameObject* body, float scale) {
    // A body without a FishType keeps its size.
    if (auto* type = body->GetComponent<FishType>()) type->UpdateScale(scale);
  };
  StateHooks::deleteFishBody = [](GameObject* body) {
    // The scene search covers a manager that is present but not yet held as the instance. With no
    // manager at all, the body is destroyed directly.
    if (BoidsManager::hasInstance() || Scene::instance()->FindObjectOfType<BoidsManager>()) {
      BoidsManager::instance()->DeleteFish(body);
    } else {
      GameObject::Destroy(body);
    }
  };
  // services -> screens
  ServicesHooks::showRewardEarnedPopup = [] { UIManager::ShowRewardEarnedPopup(); };
  // tank -> screens
  TankHooks::showFeedBonus = [] {
    if (UIManager* ui = UIManager::instance()) ui->ShowFeedBonus();
  };
  TankHooks::substrateChanged = [] {
    if (UIManager* ui = UIManager::instance()) ui->UpdateFloorPosition();
  };
  TankHooks::showSaveError = [](const std::string& message, const std::string& quit) {
    PopupWindow* popup = PopupWindow::instance();
    // False tells the caller that nothing was shown: there is no popup, or it is busy with another
    // message that must not be overwritten.
    if (!popup || PopupWindow::isActive()) return false;
    popup->SetText(message);
    popup->SetButtonText(quit, "", "");
    // The close type is ignored: however the popup is closed, the game quits with this code.
    popup->Show({.end_callback = [](CLOSE_TYPE) { Application::Quit(SaveRecovery::EXIT_CODE); }});
    return true;
  };
  // screens -> cloud
  ScreensHooks::openDataTransfer = [] { DataTransferPopup::Open(); };
  ScreensHooks::startUpHeld = [] { return SaveRecovery::Holding(); };
}
