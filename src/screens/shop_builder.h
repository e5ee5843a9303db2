#pragma once
// ShopBuilder: lays out the shop panel under the screen canvas (hidden until the main screen opens it) and
// wires its rows to Shop. The popup window stays the canvas's last child, in front of the panel.
class GameObject;
class Shop;

class ShopBuilder {
 public:
  ShopBuilder() = delete;
  static Shop* Build(GameObject* canvas);
};
