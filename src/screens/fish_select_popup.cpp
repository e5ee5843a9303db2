/*
 * Builds and runs the chooser for a player's first fish. MakeTemplate creates the panel and its
 * grid of buttons and links the component's references; the other methods then find the buttons'
 * parts by name, so the names must match on both sides. A press leads from OnClickFish to a Yes/No
 * window, whose closing callback stores the fish, puts it in the tank, reports it and destroys the
 * chooser.
 */
#include "screens/fish_select_popup.h"

#include <string>

#include "clock/time_server.h"
#include "platform/engine/game_object.h"
#include "platform/engine/math.h"
#include "platform/engine/object.h"
#include "platform/engine/scene.h"
#include "platform/engine/transform.h"
#include "platform/engine/tween.h"
#include "platform/ui/ui.h"
#include "screens/screen_style.h"
#include "screens/ui_manager.h"
#include "services/analytics_manager.h"
#include "services/sound_manager.h"
#include "state/data_manager.h"
#include "tank/boids_manager.h"
#include "text/composite_format.h"
#include "text/language_helper.h"

namespace {
constexpr int kColumns = 3;
constexpr float kCellWidth = 296, kCellHeight = 300;
constexpr float kLandscapeHeight = 1000;

// Finds the picture either directly under the button, as MakeTemplate builds it, or inside a
// "mask" child. Null means no picture, and the question is then asked without one.
Sprite* ButtonPicture(GameObject* content, int id) {
  const std::string button = "Button" + std::to_string(id);
  GameObject* g = content->FindChild(button + "/Image");
  if (!g) g = content->FindChild(button + "/mask/Image");
  Image* image = g ? g->GetComponent<Image>() : nullptr;
  return image ? image->sprite : nullptr;
}
}  // namespace

void FishSelectPopup::Awake() {
  Ref<FishSelectPopup> self(this);
  rotation_ = UIManager::OnScreenRotation.Subscribe([self] {
    if (self) self->OnScreenRotation();
  });
}

void FishSelectPopup::OnScreenRotation() {
  if (RectTransform* rt = container.Get())
    // In landscape the panel keeps clear of the screen's top and bottom edges, so its last row stays in view.
    rt->sizeDelta = UIManager::isPortrait ? Vector2(978, 1660) : Vector2(978, kLandscapeHeight);
}

void FishSelectPopup::OnEnable() {
  OnScreenRotation();
  // The template leaves the header and labels empty. Filling them on each enable means they follow
  // the language in use at that time.
  if (Text* h = header.Get()) h->text = LanguageHelper::GetText(TextType::FirstFishHeader);
  if (GameObject* list = content.Get()) {
    for (int id = 0; id < DataManager::FISH_TYPE_NUM; ++id) {
      GameObject* label = list->FindChild("Button" + std::to_string(id) + "/Text");
      if (Text* t = label ? label->GetComponent<Text>() : nullptr) t->text = LanguageHelper::GetFishName(id);
    }
  }
  if (CanvasGroup* group = cg.Get()) group->alpha = 0;
  // The fade starts 0.2 s later, when the panel may already be gone, so the callback holds its own
  // Ref and tests it.
  Ref<RectTransform> panel = container;
  Tween::Fade(gameObject(), 1, 0.3f).SetDelay(0.2f).OnStart([panel] {
    if (!panel) return;
    // Shrunk just as the fade starts; the panel then reaches full size in 0.2 s, before the 0.3 s
    // fade is over.
    panel->localScale = Vector3(0.3f);
    Tween::Scale(panel->gameObject(), Vector3(1), 0.2f).From(Vector3(0.3f)).SetEase(Ease::OutCubic);
  });
}

void FishSelectPopup::OnClickFish(int fish_id) {
  GameObject* list = content.Get();
  FirstFishConfirmPopup(fish_id, list ? ButtonPicture(list, fish_id) : nullptr, 0);
  if (SoundManager* sm = SoundManager::instance()) sm->Play(SoundType::CLICK);
}

void FishSelectPopup::FirstFishConfirmPopup(int fish_id, Sprite* thumbSprite, float posY) {
  PopupWindow* popup = PopupWindow::instance();
  // Valid kinds run from 0 to FISH_TYPE_NUM - 1; another id, or a missing window, makes the press
  // do nothing but click.
  if (!popup || fish_id < 0 || fish_id >= DataManager::FISH_TYPE_NUM) return;
  const std::string message = CompositeFormat::Format(LanguageHelper::GetText(TextType::FirstFishConfirm),
                                                      LanguageHelper::GetFishName(fish_id));
  popup->SetText(message);
  popup->SetButtonText(LanguageHelper::GetText(TextType::BtnYes), LanguageHelper::GetText(TextType::BtnNo), "");
  Ref<FishSelectPopup> self(this);
  popup->Show({.end_callback =
                   [self, fish_id](CLOSE_TYPE type) {
                     // Closing in another way than OK counts as No: nothing is stored and the
                     // chooser stays open.
                     if (type != CLOSE_TYPE::OK) return;
                     // Declared outside the block so that the fish outlives the batch and can be
                     // handed to the tank.
                     std::shared_ptr<FishData> fish;
                     {
                       SaveBatch batch;  // the first fish and the next phase are one change
                       fish = DataManager::AddPlayerFish(fish_id, TimeServer::currentDate(), 1);
                       FishData::CheckGrowUp(false);
                       DataManager::tutorial_status = P1_CLEAN_UP;
                     }
                     // Without a BoidsManager the fish is stored all the same; it just isn't
                     // created in the tank here.
                     if (BoidsManager* boids = BoidsManager::instance()) boids->CreateFish(*fish);
                     UIManager::ShowMessage(
                         CompositeFormat::Format(LanguageHelper::GetText(TextType::ShopPurchasedFish),
                                                 LanguageHelper::GetFishName(fish_id)),
                         0.3f, PopupWindow::DEFAULT_HEIGHT, [](CLOSE_TYPE) {
                           // Looks the UIManager up afresh when the message closes, because the
                           // chooser has been destroyed by then.
                           if (UIManager* ui = UIManager::instance()) ui->OnClockModeChanged();
                         });
                     AnalyticsManager::Log("FirstFish", "message", std::to_string(fish_id));
                     if (self) GameObject::Destroy(self->gameObject());
                   },
               .showCancel = true});
  popup->SetThumbnail(thumbSprite, 0, posY, 280, 200);
}

Template FishSelectPopup::MakeTemplate() {
  Template t;
  t.name = "FishSelectPopup";
  t.ui = true;
  t.build = [](GameObject& root) {
    root.rectTransform()->Stretch();
    auto* group = root.AddComponent<CanvasGroup>();
    DialogStyle::AddBackdrop(&root);
    Image* panel = DialogStyle::AddPanel("container", &root, {978, 1660});
    GameObject* box = panel->gameObject();
    Text* heading = UiFactory::CreateText("header", box, "", 56, {900, 130});
    // Centred 85 below the panel's top and 130 high, the header covers 20 to 150; the scroll
    // view's top offset of 170 starts just under it.
    heading->rectTransform()->SetAnchors({0.5f, 1}, {0.5f, 1});
    heading->rectTransform()->anchoredPosition = {0, -85};
    heading->color = screen_style::kGold;
    heading->bestFit = true;

    ScrollRect* scroll = UiFactory::CreateScrollView("Scroll View", box, {0, 0});
    RectTransform* srt = scroll->rectTransform();
    srt->SetAnchors({0, 0}, {1, 1});
    srt->SetOffsetMin({30, 30});
    srt->SetOffsetMax({-30, -170});
    GameObject* list = UiFactory::ContentOf(scroll);
    list->SetName("content");
    scroll->content = list->rectTransform();
    // The buttons are placed by hand below; a layout group would move them into a single column.
    if (auto* layout = list->GetComponent<VerticalLayoutGroup>()) GameObject::Destroy(layout);
    // Rounds up so that a last, partly filled row counts: 10 kinds give (10 + 2) / 3 = 4 rows, and
    // a content height of 4 * 300 + 20 = 1220.
    const int rows = (DataManager::FISH_TYPE_NUM + kColumns - 1) / kColumns;
    RectTransform* lrt = list->rectTransform();
    lrt->SetAnchors({0, 1}, {1, 1});
    // With the pivot at the top the list extends downwards, and position 0 shows the first row.
    lrt->pivot = {0.5f, 1};
    lrt->sizeDelta = {0, rows * kCellHeight + 20};
    lrt->anchoredPosition = {0, 0};

    auto* popup = root.AddComponent<FishSelectPopup>();
    for (int id = 0; id < DataManager::FISH_TYPE_NUM; ++id) {
      Button* b = UiFactory::CreateButton("Button" + std::to_string(id), list, "", {kCellWidth - 16, kCellHeight - 16},
                                          screen_style::kButtonDark, 32);
      RectTransform* brt = b->rectTransform();
      brt->SetAnchors({0.5f, 1}, {0.5f, 1});
      // Column from the remainder, row from the whole-number division. Id 5 is column 2, row 1: x
      // = (2 - 1) * 296 = 296 and y = -(1 + 0.5) * 300 - 10 = -460.
      brt->anchoredPosition = {((id % kColumns) - 1) * kCellWidth, -(id / kColumns + 0.5f) * kCellHeight - 10};
      // The name "Image" is the one ButtonPicture looks for.
      Image* thumb = UiFactory::CreatePanel("Image", b->gameObject(), {260, 186}, Color::White());
      // Each id needs its own file: id 4 loads "thumbs/thumb4.png".
      thumb->sprite = Sprite::Load("thumbs/thumb" + std::to_string(id) + ".png");
      thumb->preserveAspect = true;
      // The picture takes no pointer hits, so a press on it reaches the button.
      thumb->raycastTarget = false;
      thumb->rectTransform()->anchoredPosition = {0, 36};
      // CreateButton makes the label; OnEnable later writes the fish's name through the same
      // "Text" child.
      if (GameObject* label = b->gameObject()->FindChild("Text")) {
        RectTransform* trt = label->rectTransform();
        trt->SetAnchors({0.5f, 0}, {0.5f, 0});
        trt->sizeDelta = {kCellWidth - 44, 80};
        trt->anchoredPosition = {0, 48};
        if (Text* tx = label->GetComponent<Text>()) {
          // Names shrink to fit their cell, and below this size take two lines.
          tx->fontSize = 34;
          tx->minFontSize = 26;
          tx->raycastTarget = false;
        }
      }
      Ref<FishSelectPopup> self(popup);
      // The id is captured by value, so each button keeps its own number after the loop has moved
      // on.
      b->AddListener([self, id] {
        if (self) self->OnClickFish(id);
      });
    }
    popup->container = panel->rectTransform();
    popup->content = list;
    popup->header = heading;
    popup->cg = group;
  };
  return t;
}
