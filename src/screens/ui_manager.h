#pragma once
// UIManager: the main screen controller and the heartbeat of the game. It holds the main screen's scene
// elements and runs its frame step, in this order, through the parts that do the work:
//   rotation check (layout), start-up (startUp), clock-mode tap (panels), automatic feeding, press time and
//   tap to feed (feeding), gold counter and growth announcement (goldCounter), status line and care prompts
//   (prompts; the battery bar in clock mode), back key (panels).
// The care actions and their popups are carePopups'. The operations other code calls by name stay here.
//
// Shared values are static so that services built before the main screen can already read and set them.
#include <functional>
#include <memory>
#include <string>

#include "core/game_event.h"
#include "core/static_reset.h"
#include "platform/engine/scene_instance.h"
#include "platform/engine/component.h"
#include "platform/engine/math.h"
#include "platform/engine/object.h"
#include "platform/engine/scene.h"
#include "platform/engine/screen.h"
#include "platform/engine/task.h"
#include "platform/engine/tween.h"
#include "screens/battery_bar.h"
#include "screens/care_popups.h"
#include "screens/care_prompts.h"
#include "screens/feeding_input.h"
#include "screens/gold_counter.h"
#include "screens/main_screen_layout.h"
#include "screens/main_screen_start_up.h"
#include "screens/panel_switcher.h"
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

  // The statics as at start (tests).
  static void Reset();
  static inline const StaticReset staticReset_{Layer::Screens, &Reset};

  // ---- scene elements, wired by MainScreenBuilder ---------------------------------------------------------
  Ref<Main> main;
  Ref<Camera> mainCamera;  // empty: Camera::instance()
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

  // ---- the parts, one duty each ---------------------------------------------------------------------------
  MainScreenLayout layout{*this};
  MainScreenStartUp startUp{*this};
  FeedingInput feeding{*this};
  GoldCounter goldCounter{*this};
  CarePrompts prompts{*this};
  BatteryBar battery{*this};
  PanelSwitcher panels{*this};
  CarePopups carePopups{*this};

  // ---- operations called by name ------------------------------------------------------------------------
  // A one-button (OK) message in the popup.
  static void ShowMessage(const std::string& message, float delay, float windowHeight,
                          std::function<void(CLOSE_TYPE)> end_callback);
  // Rewarded video: pays 200 gold and shows what it added to the displayed gold; the gold line counts up by
  // that amount once the popup closes. Called by the rewarded-video service's frame step.
  static void ShowRewardEarnedPopup() { CarePopups::ShowRewardEarnedPopup(); }
  // Moves the last press time 2 s into the past, so the release of a button press never drops food.
  static void SetMouseDownTime();

  void OnClickShop(bool byUser) { panels.OnClickShop(byUser); }
  void OnClickOptions(bool byUser) { panels.OnClickOptions(byUser); }
  void OnClickShopClose(bool byUser) { panels.OnClickShopClose(byUser); }
  void OnClickOptionsClose(bool byUser) { panels.OnClickOptionsClose(byUser); }
  void OnClickMenuClock(bool byUser) { panels.OnClickMenuClock(byUser); }
  void OnClockModeChanged() { panels.OnClockModeChanged(); }
  void OnClickCleanup() { carePopups.OnClickCleanup(); }
  void ShowCleanUpBonus() { carePopups.ShowCleanUpBonus(); }
  void ShowFeedBonus() { carePopups.ShowFeedBonus(); }
  void UpdateFov() { layout.UpdateFov(); }
  void UpdateFloorPosition() { layout.UpdateFloorPosition(); }
  // The menu's captions, the status line's format and the network notice in the current language.
  void OnLanguageChanged();
  // The camera the main screen drops food from: mainCamera, else Camera::instance().
  Camera* camera() const;

 protected:
  void Awake() override;
  void Start() override;
  void Update() override;
};
