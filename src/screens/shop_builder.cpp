/*
 * Creates the shop's widgets from top to bottom: a frame, the gold line and reward button in its
 * header, then the scrolling rows for items and fish. MakeRow builds one row and hands back its
 * widgets, which Build copies into a Shop component on the frame's root. Listeners are bound only
 * after that component exists, because they reach it through a Ref. Nothing here reads gold or
 * prices; names and prices start as empty strings for Shop to fill.
 */
#include "screens/shop_builder.h"

#include <string>

#include "platform/engine/game_object.h"
#include "platform/engine/math.h"
#include "platform/engine/object.h"
#include "platform/engine/transform.h"
#include "platform/ui/ui.h"
#include "screens/panel_style.h"
#include "screens/shop.h"
#include "services/reefling_banner.h"
#include "state/catalogue.h"

namespace {
using namespace panel_style;

// Row height and picture size share one unit: a 190 picture in a 210 row leaves 10 free above and
// below.
constexpr float kRowHeight = 210;
constexpr float kPicture = 190;

// Plain pointers into the scene, which owns the widgets. A Row only carries them from MakeRow to
// the wiring in Build.
struct Row {
  Button* button;
  Text* name;
  Text* price;
  Image* picture;
};

// One list row: the picture on the left, the name above the price on the right. With `masked` the picture
// sits in a rounded "mask" (the item rows' square tiles), otherwise it is the row's own "Image".
Row MakeRow(GameObject* content, const std::string& name, bool masked) {
  // The object names matter: "Image", "mask/Image" and "PriceText" are parts of the scene paths
  // listed in shop.h, so renaming one here breaks that layout.
  Row r{};
  r.button = UiFactory::CreateButton(name, content, "", {0, kRowHeight}, kRow, 32);
  GameObject* row = r.button->gameObject();
  GameObject* pictureParent = row;
  if (masked) {
    Image* mask = UiFactory::CreatePanel("mask", row, {kPicture - 20, kPicture - 20}, Color::White(), 24);
    // Pictures, tiles and masks take no raycasts, so a press on them counts for the row's button
    // behind.
    mask->raycastTarget = false;
    mask->gameObject()->AddComponent<Mask>()->cornerRadius = 24;
    // The white panel only gives the mask its rounded shape and is not drawn itself.
    mask->gameObject()->GetComponent<Mask>()->showMaskGraphic = false;
    RectTransform* mrt = mask->rectTransform();
    mrt->SetAnchors({0, 0.5f}, {0, 0.5f});
    // The centre lies 24 + 190 / 2 = 119 from the row's left edge. Both kinds of row use this
    // value, so their pictures line up in one column.
    mrt->anchoredPosition = {24 + kPicture / 2, 0};
    pictureParent = mask->gameObject();
  }
  if (!masked) {
    // A pale tile behind the fish, so the dark kinds stand out from the row as well as the bright ones.
    Image* tile =
        UiFactory::CreatePanel("tile", row, {kPicture - 10, kPicture - 10}, Color(0.62f, 0.8f, 0.84f, 0.35f), 24);
    tile->raycastTarget = false;
    tile->rectTransform()->SetAnchors({0, 0.5f}, {0, 0.5f});
    tile->rectTransform()->anchoredPosition = {24 + kPicture / 2, 0};
  }
  r.picture = UiFactory::CreatePanel("Image", pictureParent, {kPicture, kPicture}, Color::White());
  r.picture->raycastTarget = false;
  // A fish keeps its proportions inside the square. A masked picture fills its tile instead, and
  // Stretch below replaces the 190 size with that of the 170 mask.
  r.picture->preserveAspect = !masked;
  RectTransform* prt = r.picture->rectTransform();
  if (masked) {
    prt->Stretch();
  } else {
    prt->SetAnchors({0, 0.5f}, {0, 0.5f});
    prt->anchoredPosition = {24 + kPicture / 2, 0};
  }

  // The button's own label becomes the name line.
  r.name = r.button->GetComponentInChildren<Text>();
  // The label has to be looked up before PriceText is created, while it is the only text in the
  // row; later the search could meet either of them.
  r.name->fontSize = 58;
  r.name->alignment = TextAnchor::MiddleLeft;
  RectTransform* nrt = r.name->rectTransform();
  nrt->SetAnchors({0, 0.5f}, {1, 1});
  // The text starts at 190 + 60 = 250. The picture ends at 24 + 190 = 214, which leaves a gap of
  // 36, equal to the margin on the right.
  nrt->SetOffsetMin({kPicture + 60, 0});
  nrt->SetOffsetMax({-36, -14});

  r.price = UiFactory::CreateText("PriceText", row, "", 54, {0, 0}, TextAnchor::MiddleRight);
  r.price->wrap = false;
  RectTransform* qrt = r.price->rectTransform();
  // The price takes the lower half of the row and the name the upper half, so the two never share
  // a line.
  qrt->SetAnchors({0, 0}, {1, 0.5f});
  qrt->SetOffsetMin({kPicture + 60, 14});
  qrt->SetOffsetMax({-36, 0});
  return r;
}

// The listener keeps a Ref and resolves it at each press, so a button that outlives the Shop does
// nothing instead of calling into a destroyed object.
void Bind(Button* b, Ref<Shop> shop, void (Shop::*handler)()) {
  b->AddListener([shop, handler] {
    if (Shop* s = shop.Get()) (s->*handler)();
  });
}
}  // namespace

Shop* ShopBuilder::Build(GameObject* canvas) {
  Frame f = BuildFrame("Shop", canvas, 330, 180);
  GameObject* panel = f.container->gameObject();

  Text* gold = UiFactory::CreateText("gold", panel, "", 64, {0, 100}, TextAnchor::MiddleCenter);
  gold->color = kGold;
  gold->wrap = false;
  RectTransform* grt = gold->rectTransform();
  grt->SetAnchors({0, 1}, {1, 1});
  grt->pivot = {0.5f, 1};
  // The gold line covers 20 to 120 below the panel's top, and the reward button starts at 125. A
  // taller gold line needs the button moved down as well.
  grt->anchoredPosition = {0, -20};

  Button* reward = UiFactory::CreateButton("ButtonReward", panel, "", {900, kRewardCaptionHeight + 20},
                                           Color::FromHex(0xc89a2a), 40);
  RectTransform* rrt = reward->rectTransform();
  rrt->SetAnchors({0.5f, 1}, {0.5f, 1});
  rrt->pivot = {0.5f, 1};
  rrt->anchoredPosition = {0, -125};
  Text* rewardText = reward->GetComponentInChildren<Text>();
  rewardText->fontSize = kRewardCaptionSize;
  rewardText->wrap = true;
  // The daily-limit thanks is written in four short lines: on this wide button two longer ones read better.
  rewardText->joinLines = true;
  // The 10 units above and below use up the 20 added to the button's height, so the caption keeps
  // exactly kRewardCaptionHeight. The left inset keeps it clear of the coin, which spans 40 to
  // 160.
  rewardText->rectTransform()->SetOffsetMin({kRewardCoinRoom, 10});
  rewardText->rectTransform()->SetOffsetMax({-30, -10});
  Image* coin = UiFactory::CreatePanel("coin", reward->gameObject(), {120, 120}, Color::White());
  coin->sprite = Sprite::Load("sprites/coin.png");
  coin->raycastTarget = false;
  coin->rectTransform()->SetAnchors({0, 0.5f}, {0, 0.5f});
  coin->rectTransform()->anchoredPosition = {100, 0};

  Row floor = MakeRow(f.content, "ButtonFloor", true);
  Row deco = MakeRow(f.content, "ButtonDeco", true);
  Row plant = MakeRow(f.content, "ButtonPlant", true);
  // Filled once per id from 0, so the index is the fish id. The click wiring below relies on that;
  // a skipped or reordered row would sell a different fish than it shows.
  std::vector<Row> fish;
  for (int id = 0; id < catalogue::FISH_TYPE_NUM; ++id) {
    fish.push_back(MakeRow(f.content, "Button" + std::to_string(id), false));
    fish.back().picture->sprite = Sprite::Load("thumbs/thumb" + std::to_string(id) + ".png");
  }
  // The maker's other game after the last fish, where a browsing player meets it: it pushes no row out of view.
  GameObject* promo = GameObject::CreateUI("reefling", f.content);
  promo->rectTransform()->sizeDelta = {0, 216};
  ReeflingBanner::Create(promo);

  auto* shop = f.root->AddComponent<Shop>();
  shop->cg = f.root->GetComponent<CanvasGroup>();
  shop->userGoldText = gold;
  shop->rewardBtn = reward;
  shop->rewardCoinIcon = coin->gameObject();
  shop->rewardBtnText = rewardText;
  shop->BtnBackText = f.backText;
  shop->floorBtn = floor.button;
  shop->floorBtnText = floor.name;
  shop->floorBtnPriceText = floor.price;
  shop->floorImage = floor.picture;
  shop->decoBtn = deco.button;
  shop->decoBtnText = deco.name;
  shop->decoBtnPriceText = deco.price;
  shop->decoImage = deco.picture;
  shop->plantBtn = plant.button;
  shop->plantBtnText = plant.name;
  shop->plantBtnPriceText = plant.price;
  shop->plantImage = plant.picture;
  // Item ids start at 1, unlike fish ids. Pushing them in ascending order puts id 1 at index 0,
  // the offset that Shop's sprite lists are defined with.
  for (int id = 1; id <= catalogue::SUBSTRATE_NUM; ++id)
    shop->floorSprites.push_back(Sprite::Load("substrates/substrate" + std::to_string(id) + ".png"));
  for (int id = 1; id <= catalogue::DECO_NUM; ++id)
    shop->decoSprites.push_back(Sprite::Load("thumbs/deco" + std::to_string(id) + ".png"));
  for (int id = 1; id <= catalogue::PLANT_NUM; ++id)
    shop->plantSprites.push_back(Sprite::Load("thumbs/plant" + std::to_string(id) + ".png"));

  Ref<Shop> self(shop);
  Bind(reward, self, &Shop::OnClickReward);
  Bind(floor.button, self, &Shop::OnClickAddFloor);
  Bind(deco.button, self, &Shop::OnClickAddDeco);
  Bind(plant.button, self, &Shop::OnClickAddPlant);
  Bind(f.back->GetComponent<Button>(), self, &Shop::OnClickBack);
  for (int id = 0; id < catalogue::FISH_TYPE_NUM; ++id) {
    // The id is captured by value, so each row keeps its own number after the loop has moved on.
    fish[static_cast<size_t>(id)].button->AddListener([self, id] {
      if (Shop* s = self.Get()) s->OnClickFish(id);
    });
  }
  // Has to follow the creation of the panel, which would otherwise be the canvas's newest child
  // and cover the popup.
  KeepPopupInFront();
  return shop;
}
