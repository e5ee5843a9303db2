#pragma once
// PopupWindow: the one modal message box of the main scene. A message, up to three buttons (OK, Cancel,
// Reward) and an optional thumbnail in a panel whose height the caller picks; it fades and pops in.
//
// Modal by convention: other screens ask isActive() and hold back while it is true. Callers go
//   SetText(msg); SetButtonText(ok, cancel, reward); Show({.delay = 0.3f, .end_callback = ...}); [SetThumbnail(...)]
// and chain popups by calling Show (or UIManager::ShowMessage) again from an end callback.
#include <cstdint>
#include <functional>
#include <string>

#include "platform/engine/scene_instance.h"
#include "platform/engine/component.h"
#include "platform/engine/object.h"
#include "platform/engine/tween.h"
#include "state/care_rules.h"

class CanvasGroup;
class Image;
class RectTransform;
class Sprite;
class Text;

// How the popup was closed; callers compare the numbers.
enum class CLOSE_TYPE : int32_t { REWARD = 0, OK = 1, CANCEL = 2 };

class PopupWindow : public SceneInstance<PopupWindow> {
 public:
  using StartCallback = std::function<void()>;
  using EndCallback = std::function<void(CLOSE_TYPE)>;

  // The popup laid out as the last child of `canvas` (so it stays in front):
  //   PopupWindow (group) / backdrop, window (panel) / fill, picture (a frame) / thumbnail,
  //                                            Text, btnOK, btnCancel, btnReward (each / Text)
  static PopupWindow* Create(GameObject* canvas);

  // The scene's elements; the scene builder wires them.
  Ref<CanvasGroup> cg;
  Ref<Text> txt;
  Ref<RectTransform> btnReward;  // each button has a child text element "Text"
  Ref<RectTransform> btnCancel;
  Ref<RectTransform> btnOK;
  Ref<RectTransform> window;  // the panel that is sized and scales in
  Ref<Image> thumbnail;

  // True from Show until a button (or the back key) closes the popup, also while it waits or fades in.
  static bool isActive() { return instance() != nullptr && CareRules::popupOpen; }

  void SetText(const std::string& message);
  void SetButtonText(const std::string& okText, const std::string& cancelText, const std::string& rewardText);
  // The window's height for a message of a few lines, in canvas units.
  static constexpr float DEFAULT_HEIGHT = 676;
  // Every member has an initializer, so designated initializers may leave any out without a warning.
  struct ShowOptions {
    float delay = 0;                    // seconds before it fades in
    StartCallback start_callback = {};  // once it is in
    EndCallback end_callback = {};      // with the button that closed it
    bool showCancel = false;
    bool showReward = false;  // only without Cancel
    float height = DEFAULT_HEIGHT;
  };
  void Show(ShowOptions options);
  // After Show (which hides the thumbnail). An empty sprite hides it.
  void SetThumbnail(Sprite* sprite, float posX, float posY, float w, float h);

  void OnClickOK() { Close(CLOSE_TYPE::OK); }
  void OnClickCancel() { Close(CLOSE_TYPE::CANCEL); }
  void OnClickReward() { Close(CLOSE_TYPE::REWARD); }
  // The device back key while the popup is open: Cancel when it is shown, otherwise OK.
  void OnBackKey();

 protected:
  void Awake() override;

 private:
  void Close(CLOSE_TYPE type);
  static void SetCaption(RectTransform* button, const std::string& caption);

  StartCallback _start_callback;
  EndCallback _end_callback;
  std::string _okText;
  TweenHandle fadeTween_, scaleTween_;
};
