#pragma once
// Shop: the panel over the tank where gold buys fish and decorations. The main screen opens and closes it
// (Open, Close); while it is open it keeps its own gold counter, re-checks the rewarded-video button every
// 1.5 s, lists every fish kind with its current price and offers the next substrate, ornament and plant.
// Purchases are confirmed and paid in ShopPurchase.
//
// Scene tree (ShopBuilder), paths under the panel:
//   container/gold, container/ButtonReward (coin, Text), container/BtnBack (Text)
//   container/Scroll View/Viewport/Content/ButtonFloor, ButtonDeco, ButtonPlant   (mask/Image, Text, PriceText)
//   container/Scroll View/Viewport/Content/Button0 ... Button30                    (Image, Text, PriceText)
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/game_event.h"
#include "core/static_reset.h"
#include "platform/engine/scene_instance.h"
#include "platform/engine/object.h"
#include "platform/engine/tween.h"
#include "state/care_rules.h"

class Button;
class CanvasGroup;
class FishData;
class Image;
class RectTransform;
class Sprite;
class Text;

class Shop : public SceneInstance<Shop> {
 public:
  // True while the panel is shown.
  static inline bool& isActive = CareRules::shopOpen;

  static void Reset() { isActive = false; }
  static inline const StaticReset staticReset_{Layer::Screens, &Reset};
  static int FishInTank();

  // Thumbnails of the buyable items: entry i is the picture of item id i + 1.
  std::vector<Sprite*> floorSprites, decoSprites, plantSprites;

  Ref<Text> userGoldText;
  Ref<CanvasGroup> cg;
  Ref<RectTransform> container;
  Ref<RectTransform> content;
  Ref<Button> rewardBtn;
  Ref<GameObject> rewardCoinIcon;
  Ref<Text> rewardBtnText;
  Ref<Text> BtnBackText;
  Ref<Button> floorBtn, decoBtn, plantBtn;
  Ref<Text> floorBtnText, decoBtnText, plantBtnText;
  Ref<Text> floorBtnPriceText, decoBtnPriceText, plantBtnPriceText;
  Ref<Image> floorImage, decoImage, plantImage;
  std::string userGoldStr;

  // Shows the panel and runs the opening steps; Close hides it.
  void Open();
  void Close();

  void OnScreenRotation();
  void showContent();
  void UpdateFishPrice();
  void UpdateSubstratePrice();
  void UpdateDecoPrice();
  void UpdatePlantPrice();
  void UpdateRewardButton();

  void OnClickFish(int32_t fish_id);
  void OnClickAddFloor();
  void OnClickAddDeco();
  void OnClickAddPlant();
  void OnClickReward();
  void OnClickBack();

  // The picture of a fish row: its "Image", or "mask/Image" for a row laid out with a mask; nullptr if none.
  static Image* FishRowImage(GameObject* row);

 protected:
  void Awake() override;
  void Update() override;
  void OnDisable() override;

 private:
  void StepGoldLine();
  GameObject* FishRow(int32_t id) const;
  Sprite* ItemThumbnail(const char* row) const;

  Subscription rotation_;  // the layout event, for the panel's lifetime
  TweenHandle fadeTween_, popTween_;
};
