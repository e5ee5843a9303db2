#pragma once
// Menu: the menu bar's layout. Portrait: a row of four buttons at the bottom centre (clean-up, shop,
// settings, clock). Landscape: a column at the right edge, clean-up on top. The bar keeps clear of the safe
// area and stands higher while the network notice is shown. Laid out on every rotation, whenever the bar
// becomes visible, and when the network notice comes or goes.
#include "core/game_event.h"
#include "platform/engine/component.h"
#include "platform/engine/object.h"

class GameObject;
class RectTransform;

class Menu : public Component {
 public:
  Ref<GameObject> errorNotice;
  Ref<RectTransform> clock, options, shop, cleanup;
  Ref<RectTransform> menuRT;

  void OnScreenRotation();

 protected:
  void Awake() override;
  void OnEnable() override { OnScreenRotation(); }

 private:
  Subscription rotation_;  // the layout event, for the panel's lifetime
};
