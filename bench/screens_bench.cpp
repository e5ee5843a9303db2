// The shop and the settings screen on the CPU (headless: texts, layout and batching; no GL): opening the
// shop with all 31 fish rows laid out, and a language switch of the settings screen with six fish listed.
// Both should stay under 2 ms, so neither drops a frame at 30 frames per second. And the main screen's frame
// (six fish owned, the status line and a care prompt up): the controller's step, and with the canvas's
// layout and batching; under 0.3 ms.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/game_hooks.h"
#include "core/static_reset.h"
#include "platform/device/scripted_device.h"
#include "platform/engine/app.h"
#include "platform/engine/application.h"
#include "platform/engine/frame_clock.h"
#include "platform/engine/game_object.h"
#include "platform/engine/log.h"
#include "platform/engine/math.h"
#include "platform/engine/scene.h"
#include "platform/engine/screen.h"
#include "platform/render/camera.h"
#include "platform/ui/ui.h"
#include "screens/main_screen_builder.h"
#include "screens/options.h"
#include "screens/options_builder.h"
#include "screens/popup_window.h"
#include "screens/shop.h"
#include "screens/shop_builder.h"
#include "screens/ui_manager.h"
#include "state/data_manager.h"

namespace {

// A headless app with the two panels under one canvas and a save file of six fish in a fresh folder.
struct Rig {
  SimulatedFrameClock clock;
  Scene scene;
  App app{scene, clock};
  Canvas* canvas = nullptr;
  Shop* shop = nullptr;
  Options* options = nullptr;
  std::string dir;

  Rig() {
    Debug::SetStderrEnabled(false);
    char tmpl[] = "/tmp/pondrel-bench-XXXXXX";
    dir = mkdtemp(tmpl);
    // The build tree's resources, next to bench/.
    std::error_code ec;
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    Application::SetResourcesPath((exe.parent_path().parent_path() / "resources").string());
    DataManager::Open(dir);
    DataManager::language = "en";
    DataManager::UserGold = 12345;
    for (int i = 0; i < 6; ++i) DataManager::AddPlayerFish(i * 5, DateTime::Now(), 1 + 0.1f * i);
    DataManager::SavePlayerFishList();
    Screen::SetNative(1080, 1920);
    Screen::SetResolution(640, 1138, false, 30);
    scene.Build([&] {
      GameObject* c = UiFactory::CreateCanvas("Canvas");
      canvas = c->GetComponent<Canvas>();
      PopupWindow::Create(c);
      shop = ShopBuilder::Build(c);
      options = OptionsBuilder::Build(c, nullptr);
    });
    app.Step();
  }
  ~Rig() {
    DataManager::Reset();
    std::filesystem::remove_all(dir);
  }
};

void BM_OpenShop(benchmark::State& state) {
  Rig rig;
  GameObject* list = rig.shop->content->gameObject();
  UiDrawList draw;
  for (auto _ : state) {
    rig.shop->Open();
    // As when the fade and the pop-in complete, so every row is laid out and drawn.
    list->SetActive(true);
    rig.shop->cg->alpha = 1;
    rig.shop->container->localScale = Vector3(1);
    rig.canvas->Layout();
    rig.canvas->BuildDrawList(draw);
    benchmark::DoNotOptimize(draw.vertices().data());
    state.PauseTiming();
    rig.shop->Close();
    rig.app.Step();
    state.ResumeTiming();
  }
  state.counters["quads"] = static_cast<double>(draw.quadCount());
}
BENCHMARK(BM_OpenShop)->Unit(benchmark::kMicrosecond);

void BM_OptionsLanguageSwitch(benchmark::State& state) {
  Rig rig;
  rig.options->Open();
  rig.options->cg->alpha = 1;
  rig.options->container->localScale = Vector3(1);
  UiDrawList draw;
  rig.canvas->BuildDrawList(draw);  // warm the glyph atlas for both languages
  rig.options->OnClickLanguage();
  rig.canvas->BuildDrawList(draw);
  for (auto _ : state) {
    rig.options->OnClickLanguage();
    rig.canvas->Layout();
    rig.canvas->BuildDrawList(draw);
    benchmark::DoNotOptimize(draw.vertices().data());
    state.PauseTiming();
    rig.app.Step();  // the replaced fish rows go at the end of the frame
    state.ResumeTiming();
  }
  state.counters["quads"] = static_cast<double>(draw.quadCount());
}
BENCHMARK(BM_OptionsLanguageSwitch)->Unit(benchmark::kMicrosecond);

}  // namespace

namespace {
struct MainScreen {
  std::string dir = (std::filesystem::temp_directory_path() / "pondrel_screens_bench").string();
  SimulatedFrameClock clock;
  Scene scene;
  App app{scene, clock};
  ScriptedDevice device{&app};
  Canvas* canvas = nullptr;

  MainScreen() {
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    StaticReset::ResetAll();
    // bench/ sits beside resources/ in the build tree.
    Application::SetResourcesPath(
        (std::filesystem::read_symlink("/proc/self/exe").parent_path().parent_path() / "resources").string());
    DataManager::Open(dir);
    InstallGameHooks();
    Device::Set(&device);
    device.SetWindowSize(540, 960);
    app.AddBackend(&device);
    DataManager::tutorial_status = P3_END;
    DataManager::whatsNewVersion = Application::version();
    for (int i = 0; i < 6; ++i) DataManager::AddPlayerFish(i * 5, DateTime::Now().AddDays(-i), 1 + 0.1f * i);
    DataManager::SavePlayerFishList();
    DataManager::feed_date = DateTime::Now().AddDays(-1);  // hungry: the feeding prompt is up
    scene.Build([&] {
      GameObject::Create("Main Camera")->AddComponent<Camera>();
      auto* ui = GameObject::Create("UIManager")->AddComponent<UIManager>();
      GameObject* c = UiFactory::CreateCanvas("Canvas");
      MainScreenBuilder::Build(ui, c);
      PopupWindow::Create(c);
      canvas = c->GetComponent<Canvas>();
    });
    for (int i = 0; i < 60; ++i) app.Step();  // start-up done, panels and prompt faded in
  }
  ~MainScreen() {
    Device::Set(nullptr);
    DataManager::Reset();
    std::filesystem::remove_all(dir);
  }
};

void BM_MainScreenFrameStep(benchmark::State& state) {
  MainScreen s;
  for (auto _ : state) s.app.Step();
  state.counters["prompt"] = UIManager::instance()->prompts.promptStatus;
}
BENCHMARK(BM_MainScreenFrameStep)->Unit(benchmark::kMicrosecond);

void BM_MainScreenFrameWithDrawList(benchmark::State& state) {
  MainScreen s;
  UiDrawList list;
  for (auto _ : state) {
    s.app.Step();
    s.canvas->BuildDrawList(list);
    benchmark::DoNotOptimize(list.vertices().data());
  }
  state.counters["quads"] = static_cast<double>(list.quadCount());
}
BENCHMARK(BM_MainScreenFrameWithDrawList)->Unit(benchmark::kMicrosecond);
}  // namespace
