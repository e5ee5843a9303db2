#pragma once
// PanelSwitcher: which of the main screen's panels shows. The menu opens the shop and the settings screen
// (status and menu step aside) and closes them again; clock mode swaps status and menu for the clock, and a
// tap anywhere in clock mode leaves it. The back key goes to the open popup first, then the settings screen,
// then the shop, then the quit confirmation (or it leaves clock mode).
#include "platform/engine/tween.h"

class CanvasGroup;
class GameObject;
class UIManager;

class PanelSwitcher {
 public:
  explicit PanelSwitcher(UIManager& ui) : ui_(ui) {}

  void OnClickShop(bool byUser);
  void OnClickOptions(bool byUser);
  void OnClickShopClose(bool byUser);
  void OnClickOptionsClose(bool byUser);
  void OnClickMenuClock(bool byUser);
  void OnClockModeChanged();
  // The frame step's clock-mode tap: true when it left clock mode (the rest of the step is skipped).
  bool ClockModeTap(double now);
  void CheckBackButton();
  void ShowStatus();
  void HideStatus();
  void ShowMenu();
  void HideMenu();
  void ShowClock();
  void HideClock();

  TweenHandle clockCGTween, statusCGTween, menuCGTween;
  double prevMenuClickTime = 0;

 private:
  void Fade(TweenHandle& handle, GameObject* panel, CanvasGroup* group, bool show, float from, float duration,
            float delay);

  UIManager& ui_;
};
