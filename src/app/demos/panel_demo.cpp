// --demo panel shop|options [SCROLL]: the dressed tank with the shop or the settings screen open, as the
// menu would open it, from the save file of --data-dir (its language, gold, fish and decorations). SCROLL
// (0-1, default 1 = the top) places the list, so screenshots can show every row.
#include <charconv>
#include <string>
#include <vector>

#include "app/demo_registry.h"
#include "platform/engine/component.h"
#include "platform/engine/game_object.h"
#include "platform/engine/log.h"
#include "platform/engine/task.h"
#include "platform/render/camera.h"
#include "platform/ui/ui.h"
#include "screens/options.h"
#include "screens/options_builder.h"
#include "screens/popup_window.h"
#include "screens/shop.h"
#include "screens/shop_builder.h"
#include "screens/ui_manager.h"
#include "services/sound_manager.h"
#include "tank/main_scene_controller.h"
#include "tank/tank_builder.h"

namespace {

// Opens the panel once the main screen has laid itself out, then holds the list where it was asked.
class PanelOpener : public Component {
 public:
  bool shop = true;
  float scroll = 1;

 protected:
  void Start() override { StartTask(Run()); }

 private:
  Task Run() {
    co_await WaitUntil{[] { return UIManager::IsInited(); }};
    co_await NextFrame{};
    GameObject* panel = nullptr;
    if (shop && Shop::instance()) {
      Shop::instance()->Open();
      panel = Shop::instance()->gameObject();
    } else if (!shop && Options::instance()) {
      Options::instance()->Open();
      panel = Options::instance()->gameObject();
    }
    co_await WaitSeconds{0.4};
    if (auto* list = panel ? panel->GetComponentInChildren<ScrollRect>() : nullptr) {
      list->SetVerticalNormalizedPosition(scroll);
    }
  }
};

void Build(const std::vector<std::string>& args) {
  Main* main = TankBuilder::Build();
  GameObject* uiObject = GameObject::Create("UIManager");
  auto* ui = uiObject->AddComponent<UIManager>();
  ui->main = main;
  ui->floor = main->substrateObject->parent();
  ui->mainCamera = GameObject::Find("Main Camera")->GetComponent<Camera>();
  GameObject::Create("SoundManager")->AddComponent<SoundManager>();
  GameObject* canvas = UiFactory::CreateCanvas("Canvas");
  ui->cs = canvas->GetComponent<CanvasScaler>();
  PopupWindow::Create(canvas);
  ShopBuilder::Build(canvas);
  OptionsBuilder::Build(canvas, main);

  auto* opener = uiObject->AddComponent<PanelOpener>();
  opener->shop = args.empty() || args[0] != "options";
  if (args.size() > 1) {
    float v = 1;
    const auto [end, ec] = std::from_chars(args[1].data(), args[1].data() + args[1].size(), v);
    if (ec == std::errc() && end == args[1].data() + args[1].size() && v >= 0 && v <= 1) {
      opener->scroll = v;
    } else {
      Debug::LogWarning("panel demo: scroll \"" + args[1] + "\" is not in 0-1; using the top");
    }
  }
}

const bool registered = DemoRegistry::Register("panel", Build);

}  // namespace
