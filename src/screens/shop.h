#pragma once
// Shop: a panel over the tank that the main screen shows and hides (UIManager::OnClickShop,
// UIManager::OnClickShopClose). isActive is true exactly while the panel is shown; the main screen holds back taps,
// automatic feeding, the gold counter and the back key meanwhile. This is the panel's frame: its title and
// back button ("BtnBack").
#include "core/scene_instance.h"
#include "platform/engine/component.h"

class GameObject;

class Shop : public SceneInstance<Shop> {
 public:
  static inline bool isActive = false;
  static void Reset() { isActive = false; }

  // The hidden panel "shop" under the canvas, stretched over the screen.
  static Shop* Create(GameObject* canvas);

 protected:
  void OnEnable() override { isActive = true; }
  void OnDisable() override { isActive = false; }
};
