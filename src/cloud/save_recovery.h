#pragma once
// SaveRecovery: what the player sees when the save file could not be read at start. The start-up waits
// (ScreensHooks::startUpHeld) until the player answers; nothing is written into the data folder before that.
//
//   cannot be read (a folder, no permission, an I/O error): the save-error message with Quit only.
//   damaged (not a save file, a value of the wrong type, too large): a dialog saying so and naming the file,
//     with "Start a new tank" (the file is kept as PondrelData.svk.corrupt-<time>), "Restore from backup"
//     (the transfer dialog's code entry; only with a backup server) and "Quit" (everything stays as it is).
//
// Quit, the back key and Enter end the game with EXIT_CODE. Laid out under the screen canvas as
//   SaveRecovery / window / descriptionText, newTank, restore, quit
#include "core/static_reset.h"
#include "platform/engine/scene_instance.h"
#include "platform/engine/component.h"
#include "platform/engine/object.h"
#include "platform/engine/tween.h"

class CanvasGroup;
class RectTransform;
class Text;

class SaveRecovery : public SceneInstance<SaveRecovery> {
 public:
  // The exit code of a game that ended because its save file could not be read or written.
  static constexpr int EXIT_CODE = 3;

  static SaveRecovery* Create(GameObject* canvas);
  // Whether the start-up must still wait for the player's answer.
  static bool Holding();
  static void Reset() { keptMessageOpen_ = false; }
  static inline const StaticReset staticReset_{Layer::Cloud, &Reset};

  Ref<CanvasGroup> cg;
  Ref<RectTransform> window;
  Ref<Text> descriptionText, newTankText, restoreText, quitText;
  Ref<GameObject> restoreButton, backdrop;

  void OnClickNewTank();
  void OnClickRestore();
  void OnClickQuit();

 protected:
  void Update() override;

 private:
  void ShowDialog();
  void HideDialog();
  void ShowCannotRead();
  static bool BackupServerConfigured();

  static inline bool keptMessageOpen_ = false;
  TweenHandle fadeTween_;
};
