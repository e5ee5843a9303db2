// `pondrel --demo video [alternate]`: the main scene with the rewarded-video service started at once (no
// time server needed) and a video shown as soon as one is loaded; watching it to the end pays 200 gold and
// shows the reward popup. `alternate` makes the primary network fail its first load.
#include "app/demo_registry.h"
#include "app/main_scene.h"
#include "core/settings.h"
#include "platform/engine/component.h"
#include "platform/engine/game_object.h"
#include "services/ad_mob_control.h"
#include "state/data_manager.h"
#include "state/trusted_time.h"

namespace {
class ShowWhenLoaded : public Component {
 protected:
  void Update() override {
    AdMobControl* ads = AdMobControl::instance();
    if (!ads) return;
    if (!started_) {
      started_ = true;
      TrustedTime::succeeded = true;
      AdMobControl::Init();
      return;
    }
    if (shown_ || !ads->IsRewardLoaded(true)) return;
    DataManager::UserGoldView = static_cast<float>(DataManager::UserGold);
    shown_ = ads->ShowReward(true);
  }

 private:
  bool started_ = false, shown_ = false;
};

void BuildVideoDemo(const std::vector<std::string>& args) {
  if (!args.empty() && args[0] == "alternate") Settings::Get().ads["primary.fail_load"] = "true";
  BuildMainScene();
  GameObject::Create("VideoDemo")->AddComponent<ShowWhenLoaded>();
}

const bool registered = DemoRegistry::Register("video", BuildVideoDemo);
}  // namespace
