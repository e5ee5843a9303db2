#include "screens/ui_manager.h"

#include <cmath>

#include "clock/time_server.h"
#include "platform/device/device.h"
#include "platform/engine/engine.h"
#include "platform/engine/random.h"
#include "platform/render/camera.h"
#include "platform/ui/ui.h"
#include "screens/hand_instruction.h"
#include "screens/options.h"
#include "screens/shop.h"
#include "services/ad_mob_control.h"
#include "services/analytics_manager.h"
#include "services/remote_config_manager.h"
#include "services/sound_manager.h"
#include "state/data_manager.h"
#include "tank/boids_manager.h"
#include "tank/main.h"
#include "text/composite_format.h"
#include "text/language_helper.h"

namespace {
constexpr double kPressTime = 1.0;         // a press shorter than this is a tap that feeds
constexpr double kAutoFeedInterval = 5.0;  // seconds between automatic pellets
constexpr double kClockTapGuard = 0.3;     // a tap this soon after a toggle does not leave clock mode
constexpr float kDropDepth = 6.74f;        // where a tapped pellet appears in front of the camera

void ClickSound() {
  if (SoundManager* sm = SoundManager::instance()) sm->Play(SoundType::CLICK, false, 1, false, 0);
}

// The size line: "40.0", or "40.0~52.5" when the fish differ.
std::string SizeText() {
  const std::string lo = CompositeFormat::ToString(FishData::min_mm, "f1");
  const std::string hi = CompositeFormat::ToString(FishData::max_mm, "f1");
  return lo == hi ? lo : lo + "~" + hi;
}
}  // namespace

void UIManager::Reset() {
  showGlowSizeFlag = 0;
  resolutionChanged = 0;
  leftMargin = rightMargin = topMargin = bottomMargin = 0;
  createFishBody = nullptr;
  OnScreenRotation.Clear();
}

void UIManager::Awake() {
  // Every button press moves the press time back, so its release is never also a tap on the tank.
  Button::SetClickObserver([](Button&) { SetMouseDownTime(); });
  // The panels' Back buttons close them through the main screen, which hands the menu back.
  Shop::onBack = [] {
    if (UIManager* ui = instance()) ui->OnClickShopClose(true);
  };
  Options::onBack = [] {
    if (UIManager* ui = instance()) ui->OnClickOptionsClose(true);
  };
}

void UIManager::Start() {
  SetRenderResolution();
  OnLanguageChanged();
  UpdateFov();
}

void UIManager::Update() {
  // Buttons react before the frame step, so a button's release has already moved the press time.
  EventSystem::ProcessFrame();
  const double now = Time::realtimeSinceStartup();

  // 1. Rotation check. A screen without size (a minimised window) keeps the layout it had.
  if (Screen::width() != prevWidth && Screen::width() > 1 && Screen::height() > 1) {
    prevWidth = Screen::width();
    isPortrait = getOrientation() == ScreenOrientation::Portrait;
    Debug::Log("UIManager: screen " + std::to_string(Screen::width()) + "x" + std::to_string(Screen::height()) +
               (isPortrait ? " portrait" : " landscape"));
    UpdateView();
  }
  // 2. Start-up: the first frame step only counts, the second runs the sequence.
  if (resolutionChanged <= 1) {
    // Counted first: a start-up step that throws (an unreadable save file) must not rerun every frame.
    const int step = resolutionChanged++;
    if (step == 1) RunStartUp();
  }
  // 3. Clock-mode tap.
  if (DataManager::isClockMode && now >= prevMenuClickTime + kClockTapGuard && Input::GetPointerUp()) {
    OnClickMenuClock(true);
    return;
  }
  AutoFeed();
  if (Input::GetPointerDown()) mouseDownTime = now;
  TapToFeed();
  GoldCounter();
  if (DataManager::isClockMode) {
    UpdateBatteryText();
  } else {
    StatusAndPrompts();
  }
  CheckBackButton();
}

void UIManager::RunStartUp() {
  Debug::Log("resolutionChanged: start-up");
  if (auto* clock = GetComponent<TimeServer>()) clock->SyncDate();
  isPortrait = getOrientation() == ScreenOrientation::Portrait;
  UpdateView();
  RestoreAllFish();
  CheckStoredValues();
  // A scene without the popup window (a tool or test scene) has no messages to show.
  const bool popup = PopupWindow::instance() != nullptr;
  if (DataManager::tutorial_status.Get() != P0_INTRO_MESSAGE) {
    OnClockModeChanged();
    if (popup && Application::version() != DataManager::whatsNewVersion.Get()) {
      ShowMessage(LanguageHelper::GetText(TextType::WhatsNew), 0.3f, 700, [](CLOSE_TYPE) {});
      DataManager::whatsNewVersion = Application::version();
      DataManager::reward_watch_count = 0;
    }
  } else if (popup) {
    Ref<UIManager> self(this);
    ShowMessage(LanguageHelper::GetText(TextType::Instruction), 0.3f, 800, [self](CLOSE_TYPE) {
      if (!self) return;
      if (DataManager::player_fish_list.empty()) {
        self->ShowFirstFishChooser();
      } else if (DataManager::tutorial_status.Get() == P0_INTRO_MESSAGE) {
        // A save that stored its first fish but not the phase that follows: go on from there instead of a
        // screen without menu or feeding.
        Debug::LogWarning("UIManager: tutorial phase 0 with a fish owned; moving on to cleaning");
        DataManager::tutorial_status = P1_CLEAN_UP;
        self->OnClockModeChanged();
      }
    });
    DataManager::whatsNewVersion = Application::version();
  }
  if (auto* remote = RemoteConfigManager::instance()) remote->Init();
  if (SoundManager* sm = SoundManager::instance()) {
    if (const int bgm = DataManager::BGM; bgm > 0 && bgm <= DataManager::BGM_NUM) {
      sm->Play(static_cast<SoundType>(bgm), true, 1, true, 0);
    }
    if (DataManager::waterSound) sm->Play(SoundType::WATER, true, 1, true, 0);
  }
}

void UIManager::CheckStoredValues() {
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

void UIManager::ShowFirstFishChooser() {
  GameObject* canvas = canvasTF.Get();
  if (!canvas || !fishSelectPopupTemplate.build) return;
  GameObject* chooser = Scene::active()->Instantiate(fishSelectPopupTemplate, canvas);
  // Directly below the popup window (the canvas's last child), so popups stay in front of the chooser.
  chooser->SetSiblingIndex(canvas->childCount() - 2);
}

bool UIManager::TankCovered() {
  return PopupWindow::isActive() || Options::isActive || Shop::isActive;
}

void UIManager::AutoFeed() {
  const double now = Time::realtimeSinceStartup();
  if (DataManager::AutoFeed != 2 || now <= prevTime + kAutoFeedInterval || TankCovered() ||
      DataManager::tutorial_status.Get() != P3_END || !food.build) {
    return;
  }
  prevTime = now;
  const float x = Random::Range(-0.5f, 0.5f);
  const float z = Random::Range(0.6f, 0.8f);
  GameObject* pellet = Scene::active()->Instantiate(food, gameObject()->parent());
  pellet->transform().SetPosition({x, -foodDisappearY, z});
}

void UIManager::TapToFeed() {
  if (!Input::GetPointerUp() || TankCovered() || DataManager::tutorial_status.Get() < P2_FEED ||
      Time::realtimeSinceStartup() - mouseDownTime >= kPressTime - 1e-6) {  // frame times add up inexactly
    return;
  }
  const Vector2 screen = Input::pointerPosition();
  Camera* cam = camera();
  std::optional<Vector3> world;
  if (cam) world = cam->TryScreenToWorldPoint(Vector3(screen, 0) + kDropDepth * cam->transform().forward());
  if (!world) {
    Debug::LogError("ERROR:UIManager.Update ScreenToWorldPoint");
    return;
  }
  if (food.build) {
    GameObject* pellet = Scene::active()->Instantiate(food, gameObject()->parent());
    pellet->transform().SetPosition(*world);
  } else {
    Debug::LogWarning("UIManager: no food template; the tap drops nothing");
  }
  if (GameObject* canvas = canvasTF.Get(); canvas && ripple.build) {
    GameObject* r = Scene::active()->Instantiate(ripple, canvas);
    if (RectTransform* rt = r->rectTransform()) {
      const Canvas* c = canvas->GetComponent<Canvas>();
      rt->SetAnchors({0, 0}, {0, 0});
      rt->anchoredPosition = c ? c->ScreenToCanvas(screen) : screen;
    }
  }
  if (SoundManager* sm = SoundManager::instance()) sm->Play(SoundType::FEED, false, 1, false, 0);
}

void UIManager::GoldCounter() {
  if (AdMobControl::rewardShowing || TankCovered()) return;
  // The gold first: its first load sets the shown amount.
  const float gold = static_cast<float>(static_cast<int32_t>(DataManager::UserGold));
  const float view = DataManager::UserGoldView;
  if (std::fabs(view - gold) < 1) {
    DataManager::UserGoldView = gold;
  } else {
    DataManager::UserGoldView = view + DataManager::UserGoldViewStep;
  }
  if (showGlowSizeFlag > 0) {
    ShowGrewUp(showGlowSizeFlag);
    showGlowSizeFlag = 0;
  }
}

std::string UIManager::FormatStatus(int& c, int& s) const {
  const int day = DataManager::day_count;
  const auto gold = static_cast<int64_t>(std::nearbyint(static_cast<float>(DataManager::UserGoldView)));
  c = DataManager::cleanliness;
  s = DataManager::satiety_rate;
  return CompositeFormat::Format(statusStr, day, gold, SizeText(), c, s);
}

void UIManager::StatusAndPrompts() {
  int c = 0, s = 0;
  std::string line = FormatStatus(c, s);
  if (Text* t = statsText.Get(); t && t->text != line) t->text = std::move(line);

  const TUTORIL_STATUS phase = DataManager::tutorial_status;
  if (c >= 100) {
    showCleanupPrompt = false;
  } else if (c <= 50 && phase >= P1_CLEAN_UP) {
    showCleanupPrompt = true;
  }
  if (s < 51) {
    showFeedPrompt = true;
  } else if (s == 100) {
    showFeedPrompt = false;
  }
  if (showCleanupPrompt) {
    if (promptStatus == 2) {
      HidePrompt();
    } else {
      ShowPrompt(1);
    }
  } else if (showFeedPrompt) {
    // A cleaning prompt left from before the water was cleaned goes at once: it must not ask for a cleaning
    // while the panel already reads 100 % (the cleaning popup follows only 2.7 s later).
    if (promptStatus == 1) {
      HidePrompt();
    } else if (phase >= P2_FEED) {
      ShowPrompt(2);
    }
  } else {
    HidePrompt();
  }
}

void UIManager::ShowPrompt(int pstatus) {
  Text* prompt = promptText.Get();
  if (!prompt || promptShowed || prompt->gameObject()->activeSelf()) return;
  Debug::Log("UIManager: prompt " + std::to_string(pstatus));
  promptStatus = pstatus;
  UpdatePromptMessage();
  promptShowed = true;
  prompt->gameObject()->SetActive(true);
  promptTween.Stop();
  prompt->color = Color(140.f / 255.f, 1, 1, 0);
  promptTween = Tween::Fade(prompt->gameObject(), 1, 0.3f).SetDelay(0.5f);
  if (DataManager::tutorial_status.Get() <= P2_FEED) {
    if (pstatus == 1 && handClean) handClean->Show(1);
    if (pstatus == 2 && handFeed) handFeed->Show(2);
  }
}

void UIManager::HidePrompt() {
  if (!promptShowed) return;
  promptShowed = false;
  promptTween.Stop();
  if (Text* prompt = promptText.Get()) {
    Ref<UIManager> self(this);
    Ref<Text> line(prompt);
    promptTween = Tween::Fade(prompt->gameObject(), 0, 0.3f).OnComplete([self, line] {
      if (line) line->gameObject()->SetActive(false);
      if (self) self->promptStatus = 0;
    });
  } else {
    promptStatus = 0;
  }
  if (handClean) handClean->Hide();
  if (handFeed) handFeed->Hide();
}

void UIManager::UpdatePromptMessage() {
  Text* prompt = promptText.Get();
  if (!prompt) return;
  prompt->text = promptStatus == 2   ? LanguageHelper::GetText(TextType::PromptFeeding)
                 : promptStatus == 1 ? LanguageHelper::GetText(TextType::PromptCleaning)
                                     : std::string();
}

void UIManager::CheckBackButton() {
  if (!Input::GetBackKeyDown()) return;
  if (PopupWindow::isActive()) {
    PopupWindow::instance()->OnBackKey();
  } else if (Options::isActive) {
    OnClickOptionsClose(true);
  } else if (Shop::isActive) {
    OnClickShopClose(true);
  } else if (!DataManager::isClockMode) {
    PopupWindow* popup = PopupWindow::instance();
    if (!popup) return;
    popup->SetText(LanguageHelper::GetText(TextType::MessageConfirmQuit));
    popup->SetButtonText(LanguageHelper::GetText(TextType::BtnQuit), LanguageHelper::GetText(TextType::BtnCancel), "");
    popup->Show(
        0, nullptr,
        [](CLOSE_TYPE type) {
          if (type == CLOSE_TYPE::OK) Application::Quit(0);
        },
        true, false, 676);
  } else {
    OnClickMenuClock(true);
  }
}

// ---- screens and clock mode ------------------------------------------------------------------------------

void UIManager::OnClickShop(bool byUser) {
  if (menuObject) menuObject->SetActive(false);
  if (statusObject) statusObject->SetActive(false);
  if (Shop* shop = Shop::instance()) shop->Open();
  if (byUser) {
    AnalyticsManager::Log("ClickShop", "orientation", isPortrait ? "portrait" : "landscape");
    ClickSound();
  }
}

void UIManager::OnClickOptions(bool byUser) {
  if (menuObject) menuObject->SetActive(false);
  if (statusObject) statusObject->SetActive(false);
  if (Options* options = Options::instance()) options->Open();
  if (byUser) {
    AnalyticsManager::Log("ClickOption");
    ClickSound();
  }
}

void UIManager::OnClickShopClose(bool byUser) {
  mouseDownTime = Time::realtimeSinceStartup() - 2.0;
  ShowStatus();
  ShowMenu();
  if (Shop* shop = Shop::instance()) shop->Close();
  if (byUser) {
    AnalyticsManager::Log("ClickShopClose");
    ClickSound();
  }
}

void UIManager::OnClickOptionsClose(bool byUser) {
  mouseDownTime = Time::realtimeSinceStartup() - 2.0;
  ShowStatus();
  ShowMenu();
  if (Options* options = Options::instance()) options->Close();
  if (byUser) {
    AnalyticsManager::Log("ClickOptionClose");
    ClickSound();
  }
}

void UIManager::OnClickMenuClock(bool byUser) {
  DataManager::isClockMode = !DataManager::isClockMode;
  OnClockModeChanged();
  prevMenuClickTime = Time::realtimeSinceStartup();
  if (byUser) {
    mouseDownTime = Time::realtimeSinceStartup() - 2.0;
    AnalyticsManager::Log(DataManager::isClockMode ? "ClickClock" : "ClickClockClose");
    ClickSound();
  }
}

void UIManager::OnClockModeChanged() {
  if (DataManager::isClockMode) {
    HideStatus();
    HideMenu();
    ShowClock();
  } else {
    ShowStatus();
    ShowMenu();
    HideClock();
  }
}

void UIManager::Fade(TweenHandle& handle, GameObject* panel, CanvasGroup* group, bool show, float from, float duration,
                     float delay) {
  if (!panel) return;
  // Each panel keeps its own fade, stopped before the next starts, so an old fade-out can never hide a
  // panel that was shown again.
  handle.Stop();
  if (show) {
    panel->SetActive(true);
    if (group) group->alpha = from;
    handle = Tween::Fade(panel, 1, duration).SetDelay(delay);
  } else {
    Ref<GameObject> target(panel);
    handle = Tween::Fade(panel, 0, duration).OnComplete([target] {
      if (target) target->SetActive(false);
    });
  }
}

void UIManager::ShowStatus() {
  Fade(statusCGTween, statusObject.Get(), statusCG.Get(), true, 0.1f, 0.225f, 0.1f);
}
void UIManager::HideStatus() {
  Fade(statusCGTween, statusObject.Get(), statusCG.Get(), false, 0, 0.2f, 0);
}
void UIManager::ShowMenu() {
  Fade(menuCGTween, menuObject.Get(), menuCG.Get(), true, 0.1f, 0.225f, 0.1f);
}
void UIManager::HideMenu() {
  Fade(menuCGTween, menuObject.Get(), menuCG.Get(), false, 0, 0.2f, 0);
}
void UIManager::ShowClock() {
  if (DataManager::date_format == -1) return;  // date and time display switched off
  Fade(clockCGTween, clockObject.Get(), clockCG.Get(), true, 0, 0.2f, 0);
}
void UIManager::HideClock() {
  Fade(clockCGTween, clockObject.Get(), clockCG.Get(), false, 0, 0.2f, 0);
}

void UIManager::OnLanguageChanged() {
  GameObject* canvas = canvasTF ? canvasTF.Get() : (cs ? cs->gameObject() : nullptr);
  if (canvas) {
    const std::pair<const char*, TextType> captions[] = {{"menu/cleanup/Text", TextType::BtnCleanUp},
                                                         {"menu/shop/Text", TextType::BtnShop},
                                                         {"menu/clock/Text", TextType::BtnClock},
                                                         {"menu/options/Text", TextType::BtnOptions}};
    for (const auto& [path, type] : captions) {
      if (GameObject* g = canvas->FindChild(path)) {
        if (Text* t = g->GetComponent<Text>()) t->text = LanguageHelper::GetText(type);
      }
    }
  }
  statusStr = LanguageHelper::GetText(TextType::StatusText);
  if (Text* t = netErrorText.Get()) t->text = LanguageHelper::GetText(TextType::MessageNetError);
  UpdatePromptMessage();
}

void UIManager::UpdateBatteryText() {
  const Device& device = Device::Get();
  const BatteryStatus status = device.batteryStatus();
  if (GameObject* charging = chargingObject.Get()) {
    charging->SetActive(status == BatteryStatus::Charging || status == BatteryStatus::Full);
  }
  const float level = device.batteryLevel();
  const float width = level < 0 ? 8.f : std::max(8.f, std::nearbyint(level * 76.f));
  sizeVec = {width, 32};
  if (RectTransform* bar = batteryRT.Get()) bar->sizeDelta = sizeVec;
}

void UIManager::RestoreAllFish() {
  StartTask(RestoreAllFishTask());
}

Task UIManager::RestoreAllFishTask() {
  co_await NextFrame{};
  co_await NextFrame{};
  if (BoidsManager::hasInstance() || Scene::active()->FindObjectOfType<BoidsManager>()) {
    BoidsManager::instance()->RestoreAllFish();
  }
  FishData::CheckSize();
  if (Main* m = main.Get()) {
    m->UpdateSubstrate();
    m->UpdatePlant();
    m->UpdateDeco();
  }
}

void UIManager::ShowMessage(const std::string& message, float delay, float windowHeight,
                            std::function<void(CLOSE_TYPE)> end_callback) {
  PopupWindow* popup = PopupWindow::instance();
  PONDREL_ASSERT(popup, "UIManager::ShowMessage needs the scene's PopupWindow. Build it under the screen canvas.");
  popup->SetText(message);
  popup->SetButtonText(LanguageHelper::GetText(TextType::BtnOK), "", "");
  popup->Show(delay, nullptr, std::move(end_callback), false, false, windowHeight);
}

void UIManager::ShowRewardEarnedPopup() {
  DataManager::UserGold = DataManager::UserGold + AdMobControl::REWARD_GOLD;
  const int shown = static_cast<int>(std::lround(DataManager::UserGold - DataManager::UserGoldView.Get()));
  PopupWindow* popup = PopupWindow::instance();
  if (!popup) return;  // the gold is paid all the same
  popup->SetText(CompositeFormat::Format(LanguageHelper::GetText(TextType::MessageRewardEarned), shown));
  popup->SetButtonText(LanguageHelper::GetText(TextType::BtnClaim), "", "");
  popup->Show(
      0, nullptr, [](CLOSE_TYPE) {}, false, false, 676);
}

void UIManager::SetMouseDownTime() {
  if (UIManager* ui = instance()) ui->mouseDownTime = Time::realtimeSinceStartup() - 2.0;
}

Camera* UIManager::camera() const {
  return mainCamera ? mainCamera.Get() : Camera::main();
}
