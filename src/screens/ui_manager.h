#pragma once
// UIManager: the main screen controller and the heartbeat of the game. Its frame step, in this order:
//   rotation check, start-up (second frame), clock-mode tap, automatic feeding, press time, tap to feed,
//   gold counter and growth announcement, status line and care prompts (battery bar in clock mode), back key.
// It owns the menu's four buttons, opens and closes the shop and settings screens, fades the status panel,
// the menu and the clock, and lays the screen out for its shape (ui_manager_layout.cpp). The care actions and
// their bonus popups are in ui_manager_care.cpp.
//
// Shared values are static so that services built before the main screen can already read and set them.
#include <functional>
#include <memory>
#include <string>

#include "core/game_event.h"
#include "platform/engine/scene_instance.h"
#include "platform/engine/component.h"
#include "platform/engine/math.h"
#include "platform/engine/object.h"
#include "platform/engine/scene.h"
#include "platform/engine/screen.h"
#include "platform/engine/task.h"
#include "platform/engine/tween.h"
#include "screens/popup_window.h"
#include "tank/tank_layout.h"

class Camera;
class CanvasGroup;
class CanvasScaler;
class FishData;
class HandInstruction;
class Main;
class ParticleSystem;
class RectTransform;
class Text;

class UIManager : public SceneInstance<UIManager> {
 public:
  // ---- statics ----------------------------------------------------------------------------------------
  // Growth in millimetres to announce, set by the growth check; the frame step announces it and clears it.
  static inline float showGlowSizeFlag = 0;
  // Start-up frame counter: 0 at load, 1 after the first frame step; the second frame step runs the start-up
  // sequence and leaves it at 2. Never reset during a run.
  static inline int resolutionChanged = 0;
  static bool IsInited() { return resolutionChanged > 1; }

  // Layout values read by the tank (kept in TankLayout, below the screens).
  static inline bool& isPortrait = TankLayout::isPortrait;
  static inline float& foodDisappearY = TankLayout::foodDisappearY;
  static inline float& floorY = TankLayout::floorY;
  // Safe-area insets in canvas units.
  static inline float leftMargin = 0, rightMargin = 0, topMargin = 0, bottomMargin = 0;
  // Raised after each layout change; handlers run in the order they subscribed. The panels that lay
  // themselves out subscribe: the menu, the clock, the shop and the settings screen once, the first-fish
  // chooser while it exists.
  static inline GameEvent OnScreenRotation;

  // Puts a new fish's body into the tank (the flock manager's CreateFish; installed by the app). The first
  // fish of a new player is the one the screens make; restored fish are the flock manager's own.
  static inline std::function<void(const std::shared_ptr<FishData>&)> createFishBody;
  // True while the player must first answer for a save file that could not be read: the start-up sequence
  // waits and the back key is left to that answer (installed by the app).
  static inline std::function<bool()> startUpHeld;

  // The statics as at start (tests).
  static void Reset();

  // ---- scene elements, wired by MainScreenBuilder ---------------------------------------------------------
  Ref<Main> main;
  Ref<Camera> mainCamera;  // empty: Camera::main()
  Ref<GameObject> chargingObject;
  Ref<RectTransform> batteryRT;
  Ref<Text> statsText;
  Ref<GameObject> statusObject, clockObject, menuObject, shopObject, optionsObject;
  Ref<Text> promptText;
  Ref<Text> netErrorText;
  Ref<HandInstruction> handClean, handFeed;
  Ref<RectTransform> statusRT, menuRT, netErrorRT;
  Ref<CanvasGroup> menuCG, clockCG, statusCG;
  Ref<GameObject> canvasTF;
  Ref<CanvasScaler> cs;
  Ref<GameObject> levelBound;
  Ref<GameObject> floor;
  Ref<ParticleSystem> cleanupParticle, cleanedParticle;
  Template food;    // a food pellet (its behaviour is the tank's)
  Template ripple;  // a ripple on the canvas where the player tapped
  Template fishSelectPopupTemplate;

  // ---- state ----------------------------------------------------------------------------------------------
  double prevTime = 0;  // real seconds of the last automatic feeding
  float screenScale = 1, canvasScale = 1;
  bool showCleanupPrompt = false, showFeedPrompt = false;
  double mouseDownTime = 0;  // real seconds of the last pointer press
  std::string statusStr;
  int prevWidth = 0;
  int promptStatus = 0;  // 0 none, 1 cleaning, 2 feeding
  bool promptShowed = false;
  Vector2 sizeVec{76, 32};
  TweenHandle clockCGTween, statusCGTween, menuCGTween, promptTween;
  double prevMenuClickTime = 0;

  // ---- main screen (ui_manager.cpp) ---------------------------------------------------------------------
  // A one-button (OK) message in the popup.
  static void ShowMessage(const std::string& message, float delay, float windowHeight,
                          std::function<void(CLOSE_TYPE)> end_callback);
  // Rewarded video: pays 200 gold and shows what it added to the displayed gold; the gold line counts up by
  // that amount once the popup closes. Called by the rewarded-video service's frame step.
  static void ShowRewardEarnedPopup();
  // Moves the last press time 2 s into the past, so the release of a button press never drops food.
  static void SetMouseDownTime();

  void OnClickShop(bool byUser);
  void OnClickOptions(bool byUser);
  void OnClickShopClose(bool byUser);
  void OnClickOptionsClose(bool byUser);
  void OnClickMenuClock(bool byUser);
  void OnClockModeChanged();
  void OnLanguageChanged();
  void ShowStatus();
  void HideStatus();
  void ShowMenu();
  void HideMenu();
  void ShowClock();
  void HideClock();
  void ShowPrompt(int pstatus);
  void HidePrompt();
  void UpdatePromptMessage();
  void UpdateBatteryText();
  void CheckBackButton();
  void RestoreAllFish();
  // A popup, the shop or the settings screen covers the tank: no feeding, no gold counting, no growth news.
  // The status line for the current state (statusStr filled in); also returns cleanliness and satiety.
  std::string FormatStatus(int& cleanliness, int& satiety) const;

  // ---- care actions and bonuses (ui_manager_care.cpp) ---------------------------------------------------
  void OnClickCleanup();
  void OnCleanup();
  void ShowCleanUpBonus();
  void ShowFeedBonus();
  void ShowGrewUp(float mm);
  static std::string GetOKButtonString(bool isBonus);
  void ShowReviewPopup();

  // ---- layout (ui_manager_layout.cpp) -------------------------------------------------------------------
  static bool isIPad();
  // Portrait or landscape: the device's orientation, or the screen's shape when the device lies flat or
  // cannot tell.
  static ScreenOrientation getOrientation();
  // The render resolution: short side 640 pixels (960 on tablets), 30 Hz.
  static void SetRenderResolution();
  void UpdateView();  // recomputes the layout one frame later
  void UpdateFov();
  void UpdateFloorPosition();
  void CulcScreenSize();
  void UpdateHeaderPosition();
  // The layout now (UpdateView's work).
  void ApplyView();

 protected:
  void Awake() override;
  void Start() override;
  void Update() override;

 private:
  void RunStartUp();
  void CheckStoredValues();
  void AutoFeed();
  void TapToFeed();
  void GoldCounter();
  void StatusAndPrompts();
  void ShowFirstFishChooser();
  Camera* camera() const;
  Task UpdateViewTask();
  Task RestoreAllFishTask();
  void Fade(TweenHandle& handle, GameObject* panel, CanvasGroup* group, bool show, float from, float duration,
            float delay);
};
