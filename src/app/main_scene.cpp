#include "app/main_scene.h"

#include "clock/time_server.h"
#include "platform/engine/engine.h"
#include "screens/ui_manager.h"
#include "services/ad_mob_control.h"
#include "services/analytics_manager.h"

void BuildMainScene() {
  Scene::active()->Build([] {
    GameObject::Create("Main");

    // The main screen controller and the trusted clock share one object: the controller's second frame
    // step starts the first synchronisation on it.
    GameObject* ui = GameObject::Create("UIManager");
    ui->AddComponent<UIManager>();
    auto* clock = ui->AddComponent<TimeServer>();
    GameObject* netError = GameObject::Create("netErrorText", ui);
    netError->SetActive(false);
    clock->errorNotice = netError;

    GameObject::Create("AdMobControl")->AddComponent<AdMobControl>();
    GameObject::Create("AnalyticsManager")->AddComponent<AnalyticsManager>();
  });
  // The scene controller starts analytics when the scene starts.
  if (AnalyticsManager* analytics = AnalyticsManager::instance()) analytics->Initialize();
}
