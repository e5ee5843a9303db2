#include "screens/main_screen_start_up.h"

#include "clock/time_server.h"
#include "platform/engine/engine.h"
#include "screens/screens_hooks.h"
#include "screens/ui_manager.h"
#include "services/remote_config_manager.h"
#include "services/sound_manager.h"
#include "state/data_manager.h"
#include "tank/boids_manager.h"
#include "tank/main_scene_controller.h"
#include "text/language_helper.h"

void MainScreenStartUp::Step() {
  const bool held = ScreensHooks::startUpHeld && ScreensHooks::startUpHeld();
  if (UIManager::resolutionChanged == 0 || (UIManager::resolutionChanged == 1 && !held)) {
    // Counted first: a start-up step that throws (an unreadable save file) must not rerun every frame.
    const int step = UIManager::resolutionChanged++;
    if (step == 1) RunStartUp();
  }
}

void MainScreenStartUp::RunStartUp() {
  Debug::Log("resolutionChanged: start-up");
  if (auto* clock = ui_.GetComponent<TimeServer>()) clock->SyncDate();
  UIManager::isPortrait = MainScreenLayout::getOrientation() == ScreenOrientation::Portrait;
  ui_.layout.UpdateView();
  RestoreAllFish();
  CheckStoredValues();
  // A scene without the popup window (a tool or test scene) has no messages to show.
  const bool popup = PopupWindow::instance() != nullptr;
  if (DataManager::tutorial_status.Get() != P0_INTRO_MESSAGE) {
    ui_.panels.OnClockModeChanged();
    if (popup && Application::version() != DataManager::whatsNewVersion.Get()) {
      UIManager::ShowMessage(LanguageHelper::GetText(TextType::WhatsNew), 0.3f, 700, [](CLOSE_TYPE) {});
      SaveBatch batch;
      DataManager::whatsNewVersion = Application::version();
      DataManager::reward_watch_count = 0;
    }
  } else if (popup) {
    Ref<UIManager> self(&ui_);
    UIManager::ShowMessage(LanguageHelper::GetText(TextType::Instruction), 0.3f, 800, [self](CLOSE_TYPE) {
      if (!self) return;
      if (DataManager::player_fish_list.empty()) {
        self->startUp.ShowFirstFishChooser();
      } else if (DataManager::tutorial_status.Get() == P0_INTRO_MESSAGE) {
        // A save that stored its first fish but not the phase that follows: go on from there instead of a
        // screen without menu or feeding.
        Debug::LogWarning("UIManager: tutorial phase 0 with a fish owned; moving on to cleaning");
        DataManager::tutorial_status = P1_CLEAN_UP;
        self->panels.OnClockModeChanged();
      }
    });
    DataManager::whatsNewVersion = Application::version();
  }
  if (auto* remote = RemoteConfigManager::instance()) remote->Init();
  if (SoundManager* sm = SoundManager::instance()) {
    if (const int bgm = DataManager::BGM; bgm > 0 && bgm <= DataManager::BGM_NUM) {
      sm->Play(static_cast<SoundType>(bgm), SoundManager::BACKGROUND);
    }
    if (DataManager::waterSound) sm->Play(SoundType::WATER, SoundManager::BACKGROUND);
  }
}

void MainScreenStartUp::CheckStoredValues() {
  SaveBatch batch;
  // An edited or damaged save: a phase past the end counts as the end, one before the start as a new save.
  const int phase = DataManager::tutorial_status.Get();
  if (phase < P0_INTRO_MESSAGE || phase > P3_END) {
    Debug::LogWarning("UIManager: stored tutorial_status " + std::to_string(phase) + " is out of range");
    DataManager::tutorial_status = phase < P0_INTRO_MESSAGE ? P0_INTRO_MESSAGE : P3_END;
  }
  if (const int gold = DataManager::UserGold; gold < 0) {
    Debug::LogWarning("UIManager: stored UserGold " + std::to_string(gold) + " is negative; counted as 0");
    DataManager::UserGold = 0;
    DataManager::UserGoldView = 0;
  }
}

void MainScreenStartUp::ShowFirstFishChooser() {
  GameObject* canvas = ui_.canvasTF.Get();
  if (!canvas || !ui_.fishSelectPopupTemplate.build) return;
  GameObject* chooser = Scene::instance()->Instantiate(ui_.fishSelectPopupTemplate, canvas);
  // Directly below the popup window (the canvas's last child), so popups stay in front of the chooser.
  chooser->SetSiblingIndex(canvas->childCount() - 2);
}

void MainScreenStartUp::RestoreAllFish() {
  ui_.StartTask(RestoreAllFishTask());
}

Task MainScreenStartUp::RestoreAllFishTask() {
  co_await NextFrame{};
  co_await NextFrame{};
  if (BoidsManager::hasInstance() || Scene::instance()->FindObjectOfType<BoidsManager>()) {
    BoidsManager::instance()->RestoreAllFish();
  }
  FishData::CheckSize();
  if (Main* m = ui_.main.Get()) {
    m->UpdateSubstrate();
    m->UpdatePlant();
    m->UpdateDeco();
  }
}
