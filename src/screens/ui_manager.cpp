#include "screens/ui_manager.h"

#include <cmath>

#include "clock/time_server.h"
#include "platform/engine/engine.h"
#include "platform/render/camera.h"
#include "platform/ui/canvas_scaler.h"
#include "platform/ui/text.h"
#include "screens/options.h"
#include "screens/shop.h"
#include "services/ad_mob_control.h"
#include "services/sound_manager.h"
#include "state/data_manager.h"
#include "tank/boids_manager.h"
#include "tank/main.h"
#include "text/composite_format.h"
#include "text/language_helper.h"

void UIManager::Start() {
  UpdateFov();
  lastScreenWidth_ = Screen::width();
}

void UIManager::Update() {
  // A new screen width is a rotation (or a resized window): lay out again.
  if (Screen::width() != lastScreenWidth_) {
    lastScreenWidth_ = Screen::width();
    isPortrait = getOrientationIsPortrait();
    UpdateView();
  }
  if (resolutionChanged <= 1) {
    // Counted first: a start-up step that throws (an unreadable save file) must not rerun every frame.
    const int step = resolutionChanged++;
    if (step == 0) {
      isPortrait = getOrientationIsPortrait();
      UpdateView();
    } else {
      RunStartUp();
    }
  }
  CheckBackButton();
}

void UIManager::RunStartUp() {
  Debug::Log("resolutionChanged");
  if (auto* clock = GetComponent<TimeServer>()) clock->SyncDate();
  isPortrait = getOrientationIsPortrait();
  UpdateView();
  StartTask(RestoreAllFish());
  if (const int bgm = DataManager::BGM; bgm > 0 && bgm <= DataManager::BGM_NUM) {
    if (SoundManager* sm = SoundManager::instance()) sm->Play(static_cast<SoundType>(bgm), true, 1, true, 0);
  }
  if (DataManager::waterSound) {
    if (SoundManager* sm = SoundManager::instance()) sm->Play(SoundType::WATER, true, 1, true, 0);
  }
}

Task UIManager::RestoreAllFish() {
  co_await NextFrame{};
  co_await NextFrame{};
  if (BoidsManager::hasInstance() || Scene::active()->FindObjectOfType<BoidsManager>())
    BoidsManager::instance()->RestoreAllFish();
  FishData::CheckSize();
  if (Main* m = main.Get()) {
    m->UpdateSubstrate();
    m->UpdatePlant();
    m->UpdateDeco();
  }
}

void UIManager::CheckBackButton() {
  if (!Input::GetBackKeyDown()) return;
  if (PopupWindow::isActive()) {
    PopupWindow::instance()->OnBackKey();
    return;
  }
  // Then the settings screen, then the shop.
  if (Options::isActive && Options::instance()) {
    Options::instance()->OnClickBack();
    return;
  }
  if (Shop::isActive && Shop::instance()) {
    Shop::instance()->OnClickBack();
    return;
  }
  if (DataManager::isClockMode) return;  // leaving clock mode comes with the clock panel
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
  popup->Show(0, nullptr, [](CLOSE_TYPE) {}, false, false, 676);
}

void UIManager::SetMouseDownTime() {
  if (UIManager* ui = instance()) ui->mouseDownTime = Time::realtimeSinceStartup() - 2.0;
}

Camera* UIManager::camera() const {
  return mainCamera ? mainCamera.Get() : Camera::main();
}

bool UIManager::getOrientationIsPortrait() {
  switch (Screen::orientation()) {
    case ScreenOrientation::Portrait: return true;
    case ScreenOrientation::LandscapeLeft:
    case ScreenOrientation::LandscapeRight: return false;
    default: return Screen::width() < Screen::height();  // a square screen counts as landscape
  }
}

void UIManager::UpdateFov() {
  Camera* cam = camera();
  if (!cam) return;
  const float a = cam->aspect();
  cam->fieldOfView = a < 1 ? 11.25f / a : 11.25f;
}

void UIManager::UpdateView() {
  StartTask(UpdateViewTask());
}

Task UIManager::UpdateViewTask() {
  co_await NextFrame{};
  UpdateFov();
  const float w = static_cast<float>(Screen::width()), h = static_cast<float>(Screen::height());
  const float r = h > 0 ? w / h : 1.f;
  if (CanvasScaler* scaler = cs.Get()) {
    scaler->referenceResolution = isPortrait ? Vector2(1080, 1920) : Vector2(1920, 1080);
    scaler->fit = isPortrait ? (r <= 0.5625f ? CanvasScaler::Fit::Width : CanvasScaler::Fit::Height)
                             : (r >= 1.7777778f ? CanvasScaler::Fit::Height : CanvasScaler::Fit::Width);
  }
  if (isPortrait) {
    foodDisappearY = w > 0 ? -1.3f * (h / w) / 1.7777f : -1.3f;
    floorY = foodDisappearY + 0.55f;
  } else {
    foodDisappearY = -0.73125f;
    floorY = -0.43125f;
  }
  UpdateFloorPosition();
  OnScreenRotation.Invoke();
}

void UIManager::OnLanguageChanged() {
  static constexpr std::pair<const char*, TextType> kCaptions[] = {{"menu/cleanup/Text", TextType::BtnCleanUp},
                                                                   {"menu/shop/Text", TextType::BtnShop},
                                                                   {"menu/clock/Text", TextType::BtnClock},
                                                                   {"menu/options/Text", TextType::BtnOptions}};
  GameObject* canvas = cs ? cs->gameObject() : nullptr;
  if (!canvas) return;
  for (const auto& [path, type] : kCaptions) {
    GameObject* label = canvas->FindChild(path);
    if (Text* t = label ? label->GetComponent<Text>() : nullptr) t->text = LanguageHelper::GetText(type);
  }
}

void UIManager::UpdateFloorPosition() {
  GameObject* f = floor.Get();
  if (!f) return;
  const float offset = DataManager::substrate != 0 ? 0.f : (isPortrait ? -0.64f : -0.32f);
  f->transform().SetPosition({0, floorY + offset, 1.75f});
}
