/*
 * Arranges the menu buttons as a row along the bottom in portrait and as a column at the right
 * edge in landscape. Awake subscribes to UIManager::OnScreenRotation, which MainScreenLayout
 * raises once the margins are known, and each call places the buttons, shapes them and then moves
 * the bar. The references must be filled in from outside before that; empty ones are skipped.
 */
#include "screens/menu.h"

#include "platform/engine/game_object.h"
#include "platform/engine/math.h"
#include "platform/engine/object.h"
#include "platform/engine/transform.h"
#include "platform/ui/ui.h"
#include "screens/ui_manager.h"

namespace {
// Each button: an icon over its caption in portrait, beside it in landscape.
void ShapeButton(RectTransform* button, bool portrait) {
  if (!button) return;
  button->sizeDelta = portrait ? Vector2(236, 206) : Vector2(286, 128);
  GameObject* go = button->gameObject();
  if (GameObject* icon = go->FindChild("Icon")) {
    RectTransform* rt = icon->rectTransform();
    rt->sizeDelta = portrait ? Vector2(104, 104) : Vector2(88, 88);
    rt->anchoredPosition = portrait ? Vector2(0, 32) : Vector2(-94, 0);
  }
  if (GameObject* label = go->FindChild("Text")) {
    RectTransform* rt = label->rectTransform();
    // Anchored to the centre so that the sizes below are absolute and do not stretch with the
    // button.
    rt->SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
    rt->sizeDelta = portrait ? Vector2(228, 60) : Vector2(188, 110);
    // In landscape the icon covers -138 to -50 and the caption -52 to 136, inside button edges at
    // -143 and 143.
    rt->anchoredPosition = portrait ? Vector2(0, -60) : Vector2(42, 0);
    if (Text* t = label->GetComponent<Text>()) {
      t->fontSize = portrait ? 36 : 34;
      t->alignment = portrait ? TextAnchor::MiddleCenter : TextAnchor::MiddleLeft;
    }
  }
}
}  // namespace

void Menu::Awake() {
  Ref<Menu> self(this);
  rotation_ = UIManager::OnScreenRotation.Subscribe([self] {
    if (self) self->OnScreenRotation();
  });
}

void Menu::OnScreenRotation() {
  const bool portrait = UIManager::isPortrait;
  struct Place {
    Ref<RectTransform>* button;
    Vector2 portrait, landscape;
  };
  // Offsets of the button centres from the bar. Steps of about 253 across and 145 up leave some 17
  // units between neighbours 236 wide or 128 high.
  const Place places[] = {{&cleanup, {-380, 0}, {-150, 435}},
                          {&shop, {-127, 0}, {-150, 290}},
                          {&options, {127, 0}, {-150, 145}},
                          {&clock, {380, 0}, {-150, 0}}};
  for (const Place& p : places) {
    if (RectTransform* rt = p.button->Get()) {
      rt->anchoredPosition = portrait ? p.portrait : p.landscape;
      ShapeButton(rt, portrait);
    }
  }
  RectTransform* bar = menuRT.Get();
  if (!bar) return;
  // The extra 130 is the notice's height. Its state is read only here, so the bar moves for a
  // notice that appears or goes only when this method runs again.
  const float h = errorNotice && errorNotice->activeSelf() ? 270.f : 140.f;
  const Vector2 anchor = portrait ? Vector2(0.5f, 0) : Vector2(1, 0);
  bar->SetAnchors(anchor, anchor);
  bar->anchoredPosition = {portrait ? 0.f : -UIManager::rightMargin, h + UIManager::bottomMargin};
}
