#pragma once
// ShopPurchase: the shop's confirmation popups and the purchase steps behind them. The price is taken when
// the popup opens and that price is charged; nothing changes unless the player answers Yes.
#include <cstdint>
#include <functional>

class Sprite;

class ShopPurchase {
 public:
  ShopPurchase() = delete;
  using Callback = std::function<void()>;

  // One fish of kind `fish_id`, born now at scale 1, put into the tank.
  static void ShowPurchaseConfirmPopup(int32_t fish_id, Callback callback, Sprite* thumbSprite, float posY);
  // The next substrate, ornament or plant; it is chosen in the tank at once.
  static void ShowSubstrateConfirmPopup(Callback callback, Sprite* thumbSprite);
  static void ShowDecoConfirmPopup(Callback callback, Sprite* thumbSprite);
  static void ShowPlantConfirmPopup(Callback callback, Sprite* thumbSprite);
  // Too little gold, with the rewarded-video offer when a video is ready.
  static void ShowNotEnoughGold();
};
