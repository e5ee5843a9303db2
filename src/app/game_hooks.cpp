#include "app/game_hooks.h"

#include "clock/growth_hooks.h"
#include "clock/time_server.h"
#include "cloud/data_transfer_popup.h"
#include "platform/engine/engine.h"
#include "screens/options.h"
#include "screens/popup_window.h"
#include "screens/ui_manager.h"
#include "state/fish_data.h"
#include "tank/fish_type.h"
#include "tank/main.h"

void InstallGameHooks() {
  TimeServer::startUpDone = [] { return UIManager::IsInited(); };
  growth_hooks::announceGrowth = [](float mm) { UIManager::showGlowSizeFlag = mm; };
  FishData::resizeFishBody = [](GameObject* body, float scale) {
    if (auto* type = body->GetComponent<FishType>()) type->UpdateScale(scale);
  };
  Main::substrateChanged = [] {
    if (UIManager* ui = UIManager::instance()) ui->UpdateFloorPosition();
  };
  Options::openDataTransfer = [] { DataTransferPopup::Open(); };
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
