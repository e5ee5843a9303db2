#include "app/main_scene.h"

#include "clock/time_server.h"
#include "cloud/cloud_file_client.h"
#include "cloud/cloud_save_manager.h"
#include "cloud/data_transfer_popup.h"
#include "cloud/save_recovery.h"
#include "core/settings.h"
#include "platform/engine/game_object.h"
#include "platform/engine/object.h"
#include "platform/engine/scene.h"
#include "platform/render/camera.h"
#include "platform/ui/ui.h"
#include "screens/main_screen_builder.h"
#include "screens/menu.h"
#include "screens/options.h"
#include "screens/options_builder.h"
#include "screens/popup_window.h"
#include "screens/shop.h"
#include "screens/shop_builder.h"
#include "screens/ui_manager.h"
#include "services/analytics_manager.h"
#include "services/services_builder.h"
#include "services/sound_manager.h"
#include "tank/main_scene_controller.h"
#include "tank/tank_builder.h"

void BuildMainScene() {
  Scene::instance()->Build([] {
    // The tank: camera, background, floor and substrate, and Main, which dresses them from the save file.
    Main* main = TankBuilder::Build();

    // The main screen controller and the trusted clock share one object: the controller's second frame
    // step starts the first synchronisation on it.
    GameObject* uiObject = GameObject::Create("UIManager");
    auto* ui = uiObject->AddComponent<UIManager>();
    auto* clock = uiObject->AddComponent<TimeServer>();
    ui->main = main;
    ui->floor = main->substrateObject->parent();
    ui->mainCamera = GameObject::Find("Main Camera")->GetComponent<Camera>();
    ui->levelBound = GameObject::Find("Tank/LevelBound");
    ui->food = TankBuilder::FoodTemplate();

    GameObject::Create("SoundManager")->AddComponent<SoundManager>();
    ServicesBuilder::Build();
    GameObject::Create("AnalyticsManager")->AddComponent<AnalyticsManager>();
    const Settings& settings = Settings::Get();
    CloudSaveManager::Configure(settings.cloudBaseUrl, settings.cloudApiKey);
    CloudFileClient::caFile = settings.cloudCaFile;
    GameObject::Create("CloudSaveManager")->AddComponent<CloudSaveManager>();

    // The screen canvas; the popup is its last child so it stays in front of every panel.
    GameObject* canvas = UiFactory::CreateCanvas("Canvas");
    MainScreenBuilder::Build(ui, canvas);
    ui->shopObject = ShopBuilder::Build(canvas)->gameObject();
    ui->optionsObject = OptionsBuilder::Build(canvas, main)->gameObject();
    PopupWindow::Create(canvas);
    DataTransferPopup::Create(canvas);  // keeps the popup window in front of it
    SaveRecovery::Create(canvas);
    // The clock shows the network notice while it cannot synchronise; the menu then moves up.
    clock->errorNotice = ui->netErrorRT->gameObject();
    Ref<Menu> menu(ui->menuObject->GetComponent<Menu>());
    clock->menu = [menu] {
      if (menu) menu->OnScreenRotation();
    };
  });
}
