// The main screen's frame on the CPU, headless: the controller's frame step with six fish owned, the status
// line formatted and a care prompt up, plus the canvas's layout and batching for the frame.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "app/game_hooks.h"
#include "app/game_statics.h"
#include "platform/device/scripted_device.h"
#include "platform/engine/engine.h"
#include "platform/render/camera.h"
#include "platform/ui/ui.h"
#include "screens/main_screen_builder.h"
#include "screens/popup_window.h"
#include "screens/ui_manager.h"
#include "state/data_manager.h"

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
    ResetGameStatics();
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
  state.counters["prompt"] = UIManager::instance()->promptStatus;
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
