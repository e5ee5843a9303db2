// The shop and the settings screen on the CPU (headless: texts, layout and batching; no GL): opening the
// shop with all 31 fish rows laid out, and a language switch of the settings screen with six fish listed.
// Both should stay under 2 ms, so neither drops a frame at 30 frames per second.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/engine/engine.h"
#include "platform/ui/ui.h"
#include "screens/options.h"
#include "screens/options_builder.h"
#include "screens/popup_window.h"
#include "screens/shop.h"
#include "screens/shop_builder.h"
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
