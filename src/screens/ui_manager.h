#pragma once
// UIManager: the main screen controller. Its frame step runs the start-up sequence, follows the screen's
// shape (camera field of view, tank floor) and hands the back key to the popup or the quit confirmation.
// Its shared flags are static so that services built before the main screen can already read and set them.
#include <functional>

#include "core/game_event.h"
#include "core/scene_instance.h"
#include "platform/engine/component.h"
#include "platform/engine/object.h"
#include "platform/engine/task.h"
#include "screens/popup_window.h"
#include "tank/tank_layout.h"

class Camera;
class CanvasScaler;
class Main;

class UIManager : public SceneInstance<UIManager> {
 public:
  // Growth in millimetres to announce, set by the growth check when a fish grew; the main screen announces it
  // and sets it back to 0.
  static inline float showGlowSizeFlag = 0;
  // Start-up frame counter: 0 at load, 1 after the first frame step; the second frame step runs the start-up
  // sequence and leaves it at 2. Never reset.
  static inline int resolutionChanged = 0;
  // True once the start-up sequence has run.
  static bool IsInited() { return resolutionChanged > 1; }
  // The statics as at start (tests).
  static void Reset() {
    showGlowSizeFlag = 0;
    resolutionChanged = 0;
    leftMargin = rightMargin = topMargin = bottomMargin = 0;
    OnScreenRotation.Clear();
  }

  // Safe-area insets in canvas units, and the event raised after each layout change; the panels that lay
  // themselves out (shop, settings) subscribe once when they are created.
  static inline float leftMargin = 0, rightMargin = 0, topMargin = 0, bottomMargin = 0;
  static inline GameEvent OnScreenRotation;

  // Layout values read by the tank (kept in TankLayout, below the screens).
  static inline bool& isPortrait = TankLayout::isPortrait;
  static inline float& foodDisappearY = TankLayout::foodDisappearY;
  static inline float& floorY = TankLayout::floorY;

  // Scene elements, wired by the scene builder.
  Ref<Main> main;
  Ref<Camera> mainCamera;  // empty: Camera::main()
  Ref<GameObject> floor;   // the tank floor, placed by UpdateFloorPosition
  Ref<CanvasScaler> cs;    // the screen canvas's scaler

  // Real seconds since start of the last pointer press on the tank.
  double mouseDownTime = 0;

  // A one-button (OK) message in the popup.
  static void ShowMessage(const std::string& message, float delay, float windowHeight,
                          std::function<void(CLOSE_TYPE)> end_callback);
  // Moves the last press time 2 s into the past, so the release of a button press never drops food.
  static void SetMouseDownTime();

  // Re-applies the main screen's texts in the current language (after the settings switched it).
  void OnLanguageChanged();

  // Vertical field of view of the main camera from its aspect ratio.
  void UpdateFov();
  // Places the tank floor for the stored substrate and the current orientation.
  void UpdateFloorPosition();
  // Recomputes the layout one frame later.
  void UpdateView();
  // Portrait when the screen is narrower than it is tall (or the device says so).
  static bool getOrientationIsPortrait();

 protected:
  void Start() override;
  void Update() override;

 private:
  void RunStartUp();
  void CheckBackButton();
  Camera* camera() const;
  Task UpdateViewTask();
  Task RestoreAllFish();

  int lastScreenWidth_ = 0;
};
