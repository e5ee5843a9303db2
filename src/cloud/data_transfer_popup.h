#pragma once
// DataTransferPopup: the transfer dialog. A choice panel (Create backup, Restore from backup, Cancel) and a code
// entry panel (input field, OK, Cancel); while a request runs only the busy overlay `black` shows, and the
// result comes in the popup window. Laid out under the screen canvas as
//   DataTransferPopup (group) / window / descriptionText, backup, restore, cancel
//                              / inputWindow / inputDescriptionText, inputField, ok, cancel
//   DataTransferBlack (the busy overlay)
// so input scripts click "DataTransferPopup/window/backup" and so on.
#include "platform/engine/scene_instance.h"
#include "platform/engine/component.h"
#include "platform/engine/object.h"
#include "platform/engine/tween.h"

class CanvasGroup;
class InputField;
class RectTransform;
class Text;

class DataTransferPopup : public SceneInstance<DataTransferPopup> {
 public:
  // Builds the dialog and the overlay under `canvas`, hidden, keeping the popup window in front of them.
  static DataTransferPopup* Create(GameObject* canvas);
  // The settings screen's entry: shows the dialog if the scene has one.
  static void Open() {
    if (DataTransferPopup* p = instance()) p->Show();
  }

  Ref<CanvasGroup> cg;
  Ref<RectTransform> window;
  Ref<RectTransform> inputWindow;
  Ref<GameObject> black;
  Ref<InputField> inputField;
  Ref<Text> descriptionText, backupButtonText, restoreButtonText, cancelButtonText;
  Ref<Text> inputDescriptionText, enterHereText, inputOKText, inputCancelText;

  void Show();
  // Opens straight at the code entry (a restore offered elsewhere).
  void ShowRestore();
  void Hide();
  void ShowLoading();

  void OnCLickBackup();
  void OnCLickRestore();
  void OnCLickExecuteRestore();
  void OnCLickCancel();
  void OnCLickRestoreCancel();

 private:
  static void ClickSound();
  static void PopIn(RectTransform* panel);
  TweenHandle fadeTween_, scaleTween_;
};
