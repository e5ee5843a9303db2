/*
 * Assembles the backdrop and the rimmed panel of dialogs from plain UiFactory panels.
 */
#include "platform/ui/dialog_style.h"

#include <algorithm>

#include "platform/engine/game_object.h"
#include "platform/ui/image.h"
#include "platform/ui/ui_factory.h"

Image* DialogStyle::AddBackdrop(GameObject* parent, Color color) {
  Image* backdrop = UiFactory::CreatePanel("backdrop", parent, {0, 0}, color);
  backdrop->rectTransform()->Stretch();
  backdrop->gameObject()->SetSiblingIndex(0);
  return backdrop;
}

Image* DialogStyle::AddPanel(const std::string& name, GameObject* parent, Vector2 size, float cornerRadius) {
  Image* rim = UiFactory::CreatePanel(name, parent, size, kPanelEdge, cornerRadius);
  // The face is inset by kEdge, so its radius shrinks equally to keep the rim even: 48 outside
  // gives 44 inside.
  Image* face = UiFactory::CreatePanel("fill", rim->gameObject(), {0, 0}, kPanel, std::max(0.f, cornerRadius - kEdge));
  RectTransform* rt = face->rectTransform();
  rt->Stretch();
  rt->SetOffsetMin({kEdge, kEdge});
  rt->SetOffsetMax({-kEdge, -kEdge});
  // Presses go to the rim's image, which spans the whole panel.
  face->raycastTarget = false;
  return rim;
}
