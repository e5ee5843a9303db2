/*
 * Runs the shop panel: it fills the rows with names, prices and pictures, counts the gold display
 * towards the real amount, and passes purchases on to ShopPurchase. Awake finds the container and
 * list and leaves the panel hidden; Open refreshes every text and price before showContent pops
 * the container in. While the panel is open, Update steps the gold line each frame and a repeating
 * timer refreshes the video button. A purchase popup gets a callback that refreshes the affected
 * rows, holding the shop through a Ref because the shop may be gone by then. Missing rows or
 * widgets are skipped, so a partly built scene still works.
 */
#include "screens/shop.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/game_object.h"
#include "platform/engine/math.h"
#include "platform/engine/object.h"
#include "platform/engine/transform.h"
#include "platform/engine/tween.h"
#include "platform/ui/ui.h"
#include "screens/panel_style.h"
#include "screens/popup_window.h"
#include "screens/shop_purchase.h"
#include "screens/ui_manager.h"
#include "services/ad_mob_control.h"
#include "services/analytics_manager.h"
#include "services/sound_manager.h"
#include "state/data_manager.h"
#include "tank/boids_manager.h"
#include "text/composite_format.h"
#include "text/language_helper.h"

namespace {
constexpr const char* kContentPath = "Scroll View/Viewport/Content";
constexpr double kRewardCheckSeconds = 1.5;

void ClickSound() {
  if (SoundManager* sm = SoundManager::instance()) sm->Play(SoundType::CLICK);
}

// Gives null when the row, the child or its Text is missing; callers test the result.
Text* TextAt(GameObject* row, const char* path) {
  GameObject* g = row ? row->FindChild(path) : nullptr;
  return g ? g->GetComponent<Text>() : nullptr;
}

// What a row selling items in a fixed order needs for one refresh. Item ids start at 1 for `name`
// but sprites are indexed from 0. `sprites` is a reference to the caller's list, so an ItemRow
// should live no longer than the call it is made for.
struct ItemRow {
  int32_t owned;  // the highest id bought; may be anything in an edited save file
  int32_t total;
  const std::string& (*name)(int32_t);
  int32_t (*price)();
  const std::vector<Sprite*>& sprites;
  Button* button;
  Text* nameText;
  Text* priceText;
  Image* image;
};

// The video button's texts run from two to four lines (the thanks in Japanese): the longer ones get a smaller
// size so that every line stays on the button.
float RewardCaptionSize(const std::string& caption) {
  // Each line is given 1.5 times the font size in a box 170 high. Two lines would allow 56.7 and
  // are capped at 46; three give 37.8 and four 28.3. An empty caption counts as one line, so the
  // divisor is never zero.
  const auto lines = static_cast<float>(std::count(caption.begin(), caption.end(), '\n') + 1);
  return std::min(panel_style::kRewardCaptionSize, panel_style::kRewardCaptionHeight / (lines * 1.5f));
}

void RefreshItemRow(const ItemRow& r) {
  // Once everything is bought the button is hidden and its old texts stay as they were.
  const bool offered = r.owned < r.total;
  // A negative counter (edited file) offers the first item, as the price list does.
  const int32_t next = std::max(r.owned, 0);
  if (offered) {
    if (r.nameText) r.nameText->text = r.name(next + 1);
    if (r.priceText) r.priceText->text = std::to_string(r.price()) + "G";
  }
  if (r.button) r.button->gameObject()->SetActive(offered);
  // With 2 owned the row names item 3 and shows sprites[2]. The bounds test matters when all are
  // owned: 5 of 5 with five sprites would read sprites[5], so the last picture is kept instead.
  if (r.image && next < static_cast<int32_t>(r.sprites.size())) r.image->sprite = r.sprites[next];
}
}  // namespace

int Shop::FishInTank() {
  // The swimming flock decides the keep limit; a scene without one counts the records.
  if (!Scene::instance() || !Scene::instance()->FindObjectOfType<BoidsManager>())
    return static_cast<int>(DataManager::player_fish_list.size());
  return static_cast<int>(BoidsManager::fishCount);
}

void Shop::Awake() {
  if (!cg) cg = GetComponent<CanvasGroup>();
  if (GameObject* c = gameObject()->FindChild("container")) {
    container = c->rectTransform();
    if (GameObject* list = c->FindChild(kContentPath)) content = list->rectTransform();
  }
  Ref<Shop> self(this);
  // The subscription does not depend on the panel being open, so the handler can also run while
  // the shop is hidden.
  rotation_ = UIManager::OnScreenRotation.Subscribe([self] {
    if (Shop* s = self.Get()) s->OnScreenRotation();
  });
  gameObject()->SetActive(false);
}

void Shop::Open() {
  isActive = true;
  gameObject()->SetActive(true);
  OnScreenRotation();
  if (CanvasGroup* group = cg.Get()) {
    group->alpha = 0;
    fadeTween_.Stop();
    fadeTween_ = Tween::Fade(gameObject(), 1, 0.2f);
  }
  // The container stays hidden while the rows are filled; showContent at the end of Open brings it
  // back.
  if (container) container->gameObject()->SetActive(false);
  // Must be read before StepGoldLine below, which uses it as the format. Reading the texts at each
  // opening also lets them follow the language then in force.
  userGoldStr = LanguageHelper::GetText(TextType::StatusUserGold);
  if (BtnBackText) BtnBackText->text = LanguageHelper::GetText(TextType::BtnBack);
  UpdateRewardButton();
  // Opening the shop again without closing it would otherwise leave two timers running.
  CancelInvoke("UpdateRewardButton");
  InvokeRepeating("UpdateRewardButton", kRewardCheckSeconds, kRewardCheckSeconds, [this] { UpdateRewardButton(); });
  StepGoldLine();
  for (int32_t id = 0; id < DataManager::FISH_TYPE_NUM; ++id) {
    if (Text* name = TextAt(FishRow(id), "Text")) name->text = LanguageHelper::GetFishName(id);
  }
  UpdateSubstratePrice();
  UpdateDecoPrice();
  UpdatePlantPrice();
  UpdateFishPrice();
  showContent();
}

void Shop::Close() {
  gameObject()->SetActive(false);  // OnDisable clears the flag and the timer
  isActive = false;
}

// Also covers a panel switched off without Close. A flag left set would make the back key try to
// close a shop that is not there.
void Shop::OnDisable() {
  isActive = false;
  CancelInvoke("UpdateRewardButton");
}

void Shop::OnScreenRotation() {
  RectTransform* rt = container.Get();
  if (!rt) return;
  // Only the vertical offsets change; keeping x preserves the container's fixed width. A bottom
  // margin of 100 lifts the lower edge by 100, and the top margin is negated because it reaches
  // down from the upper edge.
  rt->SetOffsetMin({rt->offsetMin().x, UIManager::bottomMargin});
  rt->SetOffsetMax({rt->offsetMax().x, -UIManager::topMargin});
  panel_style::FitFrame(rt, UIManager::isPortrait);
}

// Pops the container from 0.3 to full size in 0.2 s with the list switched off, then switches the
// list on. Each update of the tween also sets the list's position, so the place scrolled to at the
// last visit is not kept. The callbacks hold the list through a Ref rather than the shop itself.
void Shop::showContent() {
  GameObject* c = container ? container->gameObject() : nullptr;
  if (!c) return;
  c->SetActive(true);
  if (content) content->gameObject()->SetActive(false);
  c->transform().localScale = Vector3(0.3f);
  Ref<RectTransform> list = content;
  popTween_.Stop();
  popTween_ = Tween::Scale(c, Vector3(1), 0.2f)
                  .From(Vector3(0.3f))
                  .SetEase(Ease::OutCubic)
                  .OnUpdate([list](float) {
                    if (list) list->anchoredPosition = {0, -200};
                  })
                  .OnComplete([list] {
                    if (list) list->gameObject()->SetActive(true);
                  });
}

void Shop::Update() {
  StepGoldLine();
}

// The displayed amount moves by UserGoldViewStep per call and stands still during a video or a
// popup, so the player sees the change afterwards. Less than 1 away it snaps to the real amount:
// 499.4 becomes 500. The step is only added here, so whoever sets it must give it the sign that
// leads towards the real amount.
void Shop::StepGoldLine() {
  if (!AdMobControl::rewardShowing && !PopupWindow::isActive()) {
    // Gold first: its first read from the file also sets the displayed amount.
    const int32_t gold = DataManager::UserGold;
    const float view = DataManager::UserGoldView;
    if (std::fabs(view - static_cast<float>(gold)) < 1) {
      DataManager::UserGoldView = static_cast<float>(gold);
    } else {
      DataManager::UserGoldView = view + DataManager::UserGoldViewStep;
    }
  }
  if (Text* t = userGoldText.Get()) {
    // Halves go to the even neighbour (the default rounding mode).
    const auto shown = static_cast<int64_t>(std::nearbyint(static_cast<double>(DataManager::UserGoldView.Get())));
    t->text = CompositeFormat::Format(userGoldStr, shown);
  }
}

GameObject* Shop::FishRow(int32_t id) const {
  return content ? content->gameObject()->FindChild("Button" + std::to_string(id)) : nullptr;
}

// Looks for the picture directly under the row first, then inside a mask, so both row layouts
// work.
Image* Shop::FishRowImage(GameObject* row) {
  if (!row) return nullptr;
  GameObject* g = row->FindChild("Image");
  if (!g) g = row->FindChild("mask/Image");
  return g ? g->GetComponent<Image>() : nullptr;
}

// Rows are never greyed out here, whatever the gold or the number of fish; the keep limit is
// tested when a row is pressed.
void Shop::UpdateFishPrice() {
  for (int32_t id = 0; id < DataManager::FISH_TYPE_NUM; ++id) {
    GameObject* row = FishRow(id);
    if (!row) continue;
    Text* price = TextAt(row, "PriceText");
    if (price)
      price->text =
          CompositeFormat::Format(LanguageHelper::GetText(TextType::ShopPrice), DataManager::GetFishPrice(id));
    // Any of the three may be missing from a row, hence the null test inside the loop.
    for (Graphic* g : {static_cast<Graphic*>(price), static_cast<Graphic*>(TextAt(row, "Text")),
                       static_cast<Graphic*>(FishRowImage(row))}) {
      if (g) g->color = Color::White();
    }
    if (auto* b = row->GetComponent<Button>()) b->interactable = true;
  }
}

void Shop::UpdateSubstratePrice() {
  RefreshItemRow({DataManager::SubstrateMax, DataManager::SUBSTRATE_NUM, &LanguageHelper::GetSubstrateName,
                  &DataManager::GetSubstratePrice, floorSprites, floorBtn.Get(), floorBtnText.Get(),
                  floorBtnPriceText.Get(), floorImage.Get()});
}

void Shop::UpdateDecoPrice() {
  RefreshItemRow({DataManager::DecoMax, DataManager::DECO_NUM, &LanguageHelper::GetDecoName, &DataManager::GetDecoPrice,
                  decoSprites, decoBtn.Get(), decoBtnText.Get(), decoBtnPriceText.Get(), decoImage.Get()});
}

void Shop::UpdatePlantPrice() {
  RefreshItemRow({DataManager::PlantMax, DataManager::PLANT_NUM, &LanguageHelper::GetPlantName,
                  &DataManager::GetPlantPrice, plantSprites, plantBtn.Get(), plantBtnText.Get(),
                  plantBtnPriceText.Get(), plantImage.Get()});
}

void Shop::UpdateRewardButton() {
  // All three conditions can change without any call to the shop, which is why the timer polls
  // them. When one fails, the caption promises tomorrow if the daily count is used up, and
  // otherwise says a video is being prepared, even if the real cause is an open popup.
  const bool available = AdMobControl::IsRewardLoaded(true) && !AdMobControl::rewardShowing && !PopupWindow::isActive();
  if (Button* b = rewardBtn.Get()) b->interactable = available;
  if (GameObject* coin = rewardCoinIcon.Get()) coin->SetActive(available);
  Text* caption = rewardBtnText.Get();
  if (!caption) return;
  if (available) {
    caption->text = LanguageHelper::GetText(TextType::ButtonWatchAdShopItem);
    caption->color = Color::White();
  } else {
    const bool limit = DataManager::reward_watch_count >= DataManager::RewardMaxCount;
    caption->text = LanguageHelper::GetText(limit ? TextType::ButtonAdTomorrow : TextType::ButtonAdPreparing);
    caption->color = Color(1, 1, 1, 0.5f);
  }
  caption->fontSize = RewardCaptionSize(caption->text);
  // Centred on the button while there is no coin beside it.
  RectTransform* box = caption->rectTransform();
  // Without the coin the left inset mirrors the right one: an offsetMax x of -20 gives a left
  // offset of 20. With the coin it is 170.
  box->SetOffsetMin({available ? panel_style::kRewardCoinRoom : -box->offsetMax().x, box->offsetMin().y});
}

void Shop::OnClickReward() {
  // The button's state can be up to one timer period old, so the press checks again.
  if (!AdMobControl::IsRewardLoaded(true)) return;
  // Read before the video starts, so the logged number cannot include this viewing.
  const int32_t countBefore = DataManager::reward_watch_count;
  // Ends any count still running, so a reward is counted up from the true amount.
  DataManager::UserGoldView = static_cast<float>(DataManager::UserGold.Get());
  AdMobControl::ShowReward(true);
  UpdateRewardButton();
  AnalyticsManager::Log("ClickRewardAdShop", "watch_count", std::to_string(countBefore));
  ClickSound();
}

void Shop::OnClickFish(int32_t fish_id) {
  // With 5 fish the purchase popup still opens; with 6 only the message appears.
  if (FishInTank() >= 6) {
    UIManager::ShowMessage(LanguageHelper::GetText(TextType::ShopKeepLimit), 0, PopupWindow::DEFAULT_HEIGHT, nullptr);
  } else {
    Image* picture = FishRowImage(FishRow(fish_id));
    Ref<Shop> self(this);
    ShopPurchase::ShowPurchaseConfirmPopup(
        fish_id,
        [self] {
          if (Shop* s = self.Get()) s->UpdateFishPrice();
        },
        picture ? picture->sprite : nullptr, 0);
  }
  ClickSound();
}

Sprite* Shop::ItemThumbnail(const char* row) const {
  GameObject* g = content ? content->gameObject()->FindChild(std::string(row) + "/mask/Image") : nullptr;
  Image* image = g ? g->GetComponent<Image>() : nullptr;
  return image ? image->sprite : nullptr;
}

void Shop::OnClickAddFloor() {
  Ref<Shop> self(this);
  ShopPurchase::ShowSubstrateConfirmPopup(
      [self] {
        if (Shop* s = self.Get()) s->UpdateSubstratePrice();
      },
      ItemThumbnail("ButtonFloor"));
  ClickSound();
}

// The callback reads DecoMax afresh: if it has gone from 2 to 3 by then, the row offers item 4,
// and once it reaches DECO_NUM the button disappears. The floor and plant rows work the same way
// with their own counters.
void Shop::OnClickAddDeco() {
  Ref<Shop> self(this);
  ShopPurchase::ShowDecoConfirmPopup(
      [self] {
        if (Shop* s = self.Get()) s->UpdateDecoPrice();
      },
      ItemThumbnail("ButtonDeco"));
  ClickSound();
}

void Shop::OnClickAddPlant() {
  Ref<Shop> self(this);
  ShopPurchase::ShowPlantConfirmPopup(
      [self] {
        if (Shop* s = self.Get()) s->UpdatePlantPrice();
      },
      ItemThumbnail("ButtonPlant"));
  ClickSound();
}

void Shop::OnClickBack() {
  // The main screen closes the panel and hands the menu back; a scene without it just closes the panel.
  if (UIManager* ui = UIManager::instance()) {
    ui->OnClickShopClose(true);
  } else {
    UIManager::SetMouseDownTime();
    Close();
    ClickSound();
  }
}
