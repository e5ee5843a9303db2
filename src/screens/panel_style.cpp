/*
 * Builds the skeleton of a full-screen panel and fits it to the screen's orientation. BuildFrame
 * creates the objects once, in the portrait layout, and returns pointers to the parts a caller
 * fills or moves. FitFrame may then run any number of times; it finds the back button and the list
 * by name under the container, so those names must match the ones given in BuildFrame. The list's
 * portrait bottom travels between the two in a small component, because landscape overwrites the
 * offset it came from.
 */
#include "screens/panel_style.h"

#include "platform/engine/game_object.h"
#include "platform/engine/math.h"
#include "platform/engine/transform.h"
#include "platform/ui/ui.h"
#include "screens/popup_window.h"

namespace panel_style {
namespace {
constexpr float kBackWidth = 420, kBackHeight = 120, kBackLift = 25 + 60, kLandscapeListBottom = 30;

// Where the list ends in portrait, kept on the scroll view for the rotations.
class ListBottom : public Component {
 public:
  float portrait = 0;
};
}  // namespace

Frame BuildFrame(const std::string& name, GameObject* canvas, float listTop, float listBottom) {
  Frame f{};
  f.root = GameObject::CreateUI(name, canvas);
  f.root->rectTransform()->Stretch();
  f.root->AddComponent<CanvasGroup>();
  // The backdrop takes the presses around the panel, so the tank behind it never reacts.
  Image* backdrop = UiFactory::CreatePanel("backdrop", f.root, {0, 0}, Color(0, 0, 0, 0.3f));
  backdrop->rectTransform()->Stretch();

  Image* panel = UiFactory::CreatePanel("container", f.root, {kContainerWidth, 0}, kPanel, 48);
  f.container = panel->rectTransform();
  f.container->SetAnchors({0.5f, 0}, {0.5f, 1});
  // Both horizontal anchors sit at the middle, so these offsets fix the width at 1000 (-500 to
  // 500), while the vertical anchors let the height follow the canvas.
  f.container->SetOffsetMin({-kContainerWidth / 2, 0});
  f.container->SetOffsetMax({kContainerWidth / 2, 0});

  f.scroll = UiFactory::CreateScrollView("Scroll View", panel->gameObject(), {0, 0});
  f.scroll->gameObject()->AddComponent<ListBottom>()->portrait = listBottom;
  RectTransform* srt = f.scroll->rectTransform();
  srt->SetAnchors({0, 0}, {1, 1});
  srt->SetOffsetMin({24, listBottom});
  // Offsets from the upper right anchor point inwards when negative: a listTop of 200 becomes y =
  // -200.
  srt->SetOffsetMax({-24, -listTop});
  f.content = UiFactory::ContentOf(f.scroll);
  if (auto* layout = f.content->GetComponent<VerticalLayoutGroup>()) {
    layout->spacing = 14;
    layout->paddingTop = 12;
    layout->paddingBottom = 24;
  }

  Button* back = UiFactory::CreateButton("BtnBack", panel->gameObject(), "", {kBackWidth, kBackHeight}, kRowButton);
  RectTransform* brt = back->rectTransform();
  brt->SetAnchors({0.5f, 0}, {0.5f, 0});
  brt->anchoredPosition = {0, kBackLift};
  f.back = back->gameObject();
  f.backText = back->GetComponentInChildren<Text>();
  f.backText->fontSize = 56;
  return f;
}

void FitFrame(RectTransform* container, bool portrait) {
  if (!container) return;
  GameObject* box = container->gameObject();
  if (GameObject* back = box->FindChild("BtnBack")) {
    RectTransform* brt = back->rectTransform();
    const Vector2 anchor = portrait ? Vector2{0.5f, 0} : Vector2{1, 0};
    brt->SetAnchors(anchor, anchor);
    // In landscape x counts from the container's right edge: 24 + 420 / 2 = 234, outside the
    // panel.
    brt->anchoredPosition = portrait ? Vector2{0, kBackLift} : Vector2{24 + kBackWidth / 2, kBackLift};
  }
  if (GameObject* list = box->FindChild("Scroll View")) {
    RectTransform* srt = list->rectTransform();
    const auto* bottom = list->GetComponent<ListBottom>();
    // A list without the stored value keeps its present bottom in portrait.
    const float y = portrait ? (bottom ? bottom->portrait : srt->offsetMin().y) : kLandscapeListBottom;
    srt->SetOffsetMin({srt->offsetMin().x, y});
  }
}

void KeepPopupInFront() {
  if (PopupWindow* popup = PopupWindow::instance()) popup->gameObject()->SetAsLastSibling();
}

}  // namespace panel_style
