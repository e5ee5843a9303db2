#include "screens/ui_manager.h"

#include "platform/engine/component.h"
#include "platform/engine/game_object.h"
#include "platform/engine/time.h"
#include "platform/render/camera.h"
#include "platform/ui/ui.h"
#include "screens/options.h"
#include "screens/shop.h"
#include "state/data_manager.h"
#include "text/language_helper.h"

void UIManager::Reset() {
  showGlowSizeFlag = 0;
  resolutionChanged = 0;
  leftMargin = rightMargin = topMargin = bottomMargin = 0;
  OnScreenRotation.Clear();
}

void UIManager::Awake() {
  // Every button press moves the press time back, so its release is never also a tap on the tank.
  Button::SetClickObserver([](Button&) { SetMouseDownTime(); });
}

void UIManager::Start() {
  MainScreenLayout::SetRenderResolution();
  OnLanguageChanged();
  UpdateFov();
}

void UIManager::Update() {
  // Buttons react before the frame step, so a button's release has already moved the press time.
  EventSystem::ProcessFrame();
  const double now = Time::realtimeSinceStartup();
  layout.CheckRotation();  // a screen without size (a minimised window) keeps the layout it had
  startUp.Step();          // the first frame step only counts, the second runs the sequence
  if (panels.ClockModeTap(now)) return;
  feeding.AutoFeed();
  feeding.NotePress(now);
  feeding.TapToFeed();
  goldCounter.Step();
  if (DataManager::isClockMode) {
    battery.UpdateBatteryText();
  } else {
    prompts.Step();
  }
  panels.CheckBackButton();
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
  prompts.statusStr = LanguageHelper::GetText(TextType::StatusText);
  if (Text* t = netErrorText.Get()) t->text = LanguageHelper::GetText(TextType::MessageNetError);
  prompts.UpdatePromptMessage();
}

void UIManager::ShowMessage(const std::string& message, float delay, float windowHeight,
                            std::function<void(CLOSE_TYPE)> end_callback) {
  PopupWindow* popup = PopupWindow::instance();
  PONDREL_ASSERT(popup, "UIManager::ShowMessage needs the scene's PopupWindow. Build it under the screen canvas.");
  popup->SetText(message);
  popup->SetButtonText(LanguageHelper::GetText(TextType::BtnOK), "", "");
  popup->Show({.delay = delay, .end_callback = std::move(end_callback), .height = windowHeight});
}

void UIManager::SetMouseDownTime() {
  if (UIManager* ui = instance()) ui->feeding.PushPressBack();
}

Camera* UIManager::camera() const {
  return mainCamera ? mainCamera.Get() : Camera::instance();
}
