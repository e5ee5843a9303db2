#pragma once
// FishSelectPopup: the first-fish chooser of a new player. A scroll list of every kind ("content/Button<id>",
// each with its picture and name); a press asks "Do you keep a ...?" in the popup window, and Yes adds the
// fish, moves the tutorial on to cleaning, says so, and closes the chooser for good. No keeps it open.
//
//   FishSelectPopup (group) / backdrop, container / header, Scroll View / Viewport / content / Button<id>
//                                                                           (each / Image, Text)
#include "core/game_event.h"
#include "platform/engine/component.h"
#include "platform/engine/object.h"
#include "platform/engine/scene.h"

class CanvasGroup;
class RectTransform;
class Sprite;
class Text;

class FishSelectPopup : public Component {
 public:
  Ref<RectTransform> container;
  Ref<GameObject> content;
  Ref<Text> header;
  Ref<CanvasGroup> cg;

  // The chooser as a template (a copy keeps the name "FishSelectPopup").
  static Template MakeTemplate();

  void OnScreenRotation();
  void OnClickFish(int fish_id);
  void FirstFishConfirmPopup(int fish_id, Sprite* thumbSprite, float posY);

 protected:
  void Awake() override;
  void OnEnable() override;

 private:
  Subscription rotation_;  // the layout event, for the panel's lifetime
};
