#pragma once
// The main screen with the tank, the shop and the settings panel, for tests that press their rows by path.
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "screens/options.h"
#include "screens/options_builder.h"
#include "screens/screen_fixture.h"
#include "screens/shop.h"
#include "screens/shop_builder.h"
#include "services/analytics_manager.h"
#include "state/data_manager.h"
#include "tank/boids_manager.h"
#include "tank/main_scene_controller.h"
#include "tank/tank_builder.h"

class PanelFixture : public ScreenFixture {
 protected:
  void SetUp() override {
    ScreenFixture::SetUp();
    AnalyticsManager::instance()->Initialize();
    LocalAnalytics::Get().WaitIdle();
    app.Step();
  }
  void BuildMore() override {
    GameObject::Create("AnalyticsManager")->AddComponent<AnalyticsManager>();
    main = TankBuilder::Build();
    manager->main = main;
    manager->cs = canvas->GetComponent<CanvasScaler>();
    // The main screen's menu captions, which a language switch re-applies.
    GameObject* menu = GameObject::CreateUI("menu", canvas);
    for (const char* name : {"cleanup", "shop", "clock", "options"})
      UiFactory::CreateButton(name, menu, "", {200, 100})->gameObject()->SetActive(false);
    shop = ShopBuilder::Build(canvas);
    options = OptionsBuilder::Build(canvas, main);
  }

  static constexpr const char* kShopList = "Shop/container/Scroll View/Viewport/Content/";
  static constexpr const char* kOptionsList = "Options/container/Scroll View/Viewport/Content/";

  void OpenShop() {
    shop->Open();
    app.RunSeconds(0.3);  // past the pop-in, which shows the list
  }
  void OpenOptions() {
    options->Open();
    app.RunSeconds(0.3);
  }
  void ClickShop(const std::string& row) { Click(std::string(kShopList) + row); }
  void ClickOption(const std::string& path) { Click(std::string(kOptionsList) + path); }

  GameObject* At(const std::string& path) const { return canvas->FindChild(path); }
  std::string TextOf(const std::string& path) const {
    GameObject* g = At(path);
    Text* t = g ? g->GetComponent<Text>() : nullptr;
    return t ? t->text : "<missing " + path + ">";
  }
  std::string ShopText(const std::string& path) const { return TextOf(std::string(kShopList) + path); }
  std::string OptionText(const std::string& path) const { return TextOf(std::string(kOptionsList) + path); }
  std::string PopupText() const { return TextOf("PopupWindow/window/Text"); }
  // Waits for the popup to finish popping in, then presses one of its buttons ("btnOK", "btnCancel"...).
  void Answer(const std::string& button) {
    app.RunSeconds(0.35);
    Click("PopupWindow/window/" + button);
  }
  // The analytics events written so far, as "name" or "name param=value".
  std::vector<std::string> Events() {
    LocalAnalytics::Get().WaitIdle();
    std::vector<std::string> out;
    std::ifstream f(app.dataDir() + "/analytics.jsonl");
    for (std::string line; std::getline(f, line);) {
      const auto j = nlohmann::json::parse(line);
      if (!j.contains("name")) continue;
      std::string e = j["name"];
      if (j.contains("param")) e += " " + j["param"].get<std::string>() + "=" + j["value"].get<std::string>();
      out.push_back(e);
    }
    return out;
  }
  bool HasEvent(const std::string& e) {
    const auto all = Events();
    return std::find(all.begin(), all.end(), e) != all.end();
  }
  void SetGold(int32_t gold) {
    DataManager::UserGold = gold;
    DataManager::UserGoldView = static_cast<float>(gold);
  }
  // An owned fish, swimming in the tank as a restored one would.
  void AddFish(int32_t kind, float scale = 1) {
    auto fish = DataManager::AddPlayerFish(kind, DateTime::Now(), scale);
    DataManager::SavePlayerFishList();
    if (Scene::instance()->FindObjectOfType<BoidsManager>()) BoidsManager::instance()->CreateFish(*fish);
  }

  Main* main = nullptr;
  Shop* shop = nullptr;
  Options* options = nullptr;
};
