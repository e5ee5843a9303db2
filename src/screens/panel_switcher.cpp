/*
 * Switches the main screen between its status and menu bars, the shop, the settings panel and the
 * clock. Opening a panel hides both bars at once; closing it fades them back in and then closes
 * the panel. Clock mode is a flag in DataManager: OnClickMenuClock flips it, and
 * OnClockModeChanged makes the bars and the clock match it. All fades go through Fade, with one
 * tween handle for each of the three elements. The byUser argument adds the analytics event and
 * the click sound, so code can switch panels silently by passing false.
 */
#include "screens/panel_switcher.h"

#include "platform/engine/application.h"
#include "platform/engine/game_object.h"
#include "platform/engine/input.h"
#include "platform/engine/object.h"
#include "platform/engine/time.h"
#include "platform/engine/tween.h"
#include "platform/ui/ui.h"
#include "screens/options.h"
#include "screens/screens_hooks.h"
#include "screens/shop.h"
#include "screens/ui_manager.h"
#include "services/analytics_manager.h"
#include "services/sound_manager.h"
#include "state/data_manager.h"
#include "text/language_helper.h"

namespace {
constexpr double kClockTapGuard = 0.3;  // a tap this soon after a toggle does not leave clock mode

void ClickSound() {
  if (SoundManager* sm = SoundManager::instance()) sm->Play(SoundType::CLICK);
}
}  // namespace

bool PanelSwitcher::ClockModeTap(double now) {
  // The time guard keeps the release of the very press that opened clock mode from closing it
  // again. With a toggle at 10.0, a release at 10.2 is ignored and one at 10.4 leaves. `now` must
  // come from the same clock as prevMenuClickTime, the real time since start-up.
  if (DataManager::isClockMode && now >= prevMenuClickTime + kClockTapGuard && Input::GetPointerUp()) {
    OnClickMenuClock(true);
    return true;
  }
  return false;
}

void PanelSwitcher::CheckBackButton() {
  if (!Input::GetBackKeyDown() || (ScreensHooks::startUpHeld && ScreensHooks::startUpHeld())) return;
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
    // With Cancel shown, a second press of the back key cancels this question instead of quitting;
    // only OK quits.
    popup->Show({.end_callback =
                     [](CLOSE_TYPE type) {
                       if (type == CLOSE_TYPE::OK) Application::Quit(0);
                     },
                 .showCancel = true});
  } else {
    OnClickMenuClock(true);
  }
}

void PanelSwitcher::OnClickShop(bool byUser) {
  if (ui_.menuObject) ui_.menuObject->SetActive(false);
  if (ui_.statusObject) ui_.statusObject->SetActive(false);
  if (Shop* shop = Shop::instance()) shop->Open();
  if (byUser) {
    AnalyticsManager::Log("ClickShop", "orientation", UIManager::isPortrait ? "portrait" : "landscape");
    ClickSound();
  }
}

void PanelSwitcher::OnClickOptions(bool byUser) {
  if (ui_.menuObject) ui_.menuObject->SetActive(false);
  if (ui_.statusObject) ui_.statusObject->SetActive(false);
  if (Options* options = Options::instance()) options->Open();
  if (byUser) {
    AnalyticsManager::Log("ClickOption");
    ClickSound();
  }
}

void PanelSwitcher::OnClickShopClose(bool byUser) {
  ui_.feeding.PushPressBack();
  ShowStatus();
  ShowMenu();
  if (Shop* shop = Shop::instance()) shop->Close();
  if (byUser) {
    AnalyticsManager::Log("ClickShopClose");
    ClickSound();
  }
}

void PanelSwitcher::OnClickOptionsClose(bool byUser) {
  ui_.feeding.PushPressBack();
  ShowStatus();
  ShowMenu();
  if (Options* options = Options::instance()) options->Close();
  if (byUser) {
    AnalyticsManager::Log("ClickOptionClose");
    ClickSound();
  }
}

void PanelSwitcher::OnClickMenuClock(bool byUser) {
  DataManager::isClockMode = !DataManager::isClockMode;
  // Must follow the flip, since it reads the new value. The event name below depends on the new
  // value too: entering logs ClickClock, leaving logs ClickClockClose.
  OnClockModeChanged();
  prevMenuClickTime = Time::realtimeSinceStartup();
  if (byUser) {
    ui_.feeding.PushPressBack();
    AnalyticsManager::Log(DataManager::isClockMode ? "ClickClock" : "ClickClockClose");
    ClickSound();
  }
}

// Applies the flag without changing it, so it can also be called after other code has set the
// flag.
void PanelSwitcher::OnClockModeChanged() {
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

// Showing activates the panel at once and leaves it at `from` during the delay; hiding deactivates
// it only when the fade ends, and ignores `from` and `delay`. ShowMenu, for example, stands at
// alpha 0.1 for 0.1 s and is full after 0.1 + 0.225 = 0.325 s.
void PanelSwitcher::Fade(TweenHandle& handle, GameObject* panel, CanvasGroup* group, bool show, float from,
                         float duration, float delay) {
  if (!panel) return;
  // Each panel keeps its own fade, stopped before the next starts, so an old fade-out can never hide a
  // panel that was shown again.
  handle.Stop();
  if (show) {
    panel->SetActive(true);
    if (group) group->alpha = from;
    handle = Tween::Fade(panel, 1, duration).SetDelay(delay);
  } else {
    // The panel may be destroyed before the fade ends, so the callback holds a Ref and tests it.
    Ref<GameObject> target(panel);
    handle = Tween::Fade(panel, 0, duration).OnComplete([target] {
      if (target) target->SetActive(false);
    });
  }
}

void PanelSwitcher::ShowStatus() {
  Fade(statusCGTween, ui_.statusObject.Get(), ui_.statusCG.Get(), true, 0.1f, 0.225f, 0.1f);
}
void PanelSwitcher::HideStatus() {
  Fade(statusCGTween, ui_.statusObject.Get(), ui_.statusCG.Get(), false, 0, 0.2f, 0);
}
void PanelSwitcher::ShowMenu() {
  Fade(menuCGTween, ui_.menuObject.Get(), ui_.menuCG.Get(), true, 0.1f, 0.225f, 0.1f);
}
void PanelSwitcher::HideMenu() {
  Fade(menuCGTween, ui_.menuObject.Get(), ui_.menuCG.Get(), false, 0, 0.2f, 0);
}
void PanelSwitcher::ShowClock() {
  // HideClock has no such test, so a clock already on screen still fades out after the display is
  // switched off.
  if (DataManager::date_format == -1) return;  // date and time display switched off
  Fade(clockCGTween, ui_.clockObject.Get(), ui_.clockCG.Get(), true, 0, 0.2f, 0);
}
void PanelSwitcher::HideClock() {
  Fade(clockCGTween, ui_.clockObject.Get(), ui_.clockCG.Get(), false, 0, 0.2f, 0);
}
