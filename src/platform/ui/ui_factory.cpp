/*
 * Builds UI elements as trees of game objects and hands back the component, or for a canvas the
 * object, that a caller goes on to configure. Buttons and input fields start from CreatePanel and
 * put CreateText labels inside it. ContentOf finds a scroll view's rows by the child names that
 * CreateScrollView gives, so those two must change together.
 */
#include "platform/ui/ui_factory.h"

#include <algorithm>

#include "platform/engine/game_object.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/input_field.h"
#include "platform/ui/mask.h"
#include "platform/ui/scroll_rect.h"
#include "platform/ui/text.h"
#include "platform/ui/vertical_layout_group.h"

GameObject* UiFactory::CreateCanvas(const std::string& name, Vector2 reference, CanvasScaler::Fit fit) {
  GameObject* go = GameObject::CreateUI(name);
  // The pivot at zero puts the canvas's own origin in its lower left corner.
  go->rectTransform()->pivot = {0, 0};
  auto* scaler = go->AddComponent<CanvasScaler>();
  scaler->referenceResolution = reference;
  scaler->fit = fit;
  go->AddComponent<Canvas>();
  return go;
}

Image* UiFactory::CreatePanel(const std::string& name, GameObject* parent, Vector2 size, Color color,
                              float cornerRadius) {
  GameObject* go = GameObject::CreateUI(name, parent);
  go->rectTransform()->sizeDelta = size;
  auto* img = go->AddComponent<Image>();
  img->color = color;
  img->cornerRadius = cornerRadius;
  return img;
}

Text* UiFactory::CreateText(const std::string& name, GameObject* parent, const std::string& text, float fontSize,
                            Vector2 size, TextAnchor alignment) {
  GameObject* go = GameObject::CreateUI(name, parent);
  go->rectTransform()->sizeDelta = size;
  auto* t = go->AddComponent<Text>();
  t->text = text;
  t->fontSize = fontSize;
  t->alignment = alignment;
  t->raycastTarget = false;  // labels let presses through to what they label
  return t;
}

Button* UiFactory::CreateButton(const std::string& name, GameObject* parent, const std::string& label, Vector2 size,
                                Color color, float cornerRadius) {
  Image* img = CreatePanel(name, parent, size, color, cornerRadius);
  auto* b = img->gameObject()->AddComponent<Button>();
  // The caption starts at 40% of the button's height, so a button 100 high asks for size 40. Its
  // size is zero here because the stretch and offsets below set the rect.
  Text* t = CreateText("Text", img->gameObject(), label, size.y * 0.4f, {0, 0});
  t->rectTransform()->Stretch();
  // Captions keep clear of the button's edges and shrink (then take a second line) to fit it.
  const float pad = std::min(28.f, size.x * 0.06f);
  // pad is 6% of the width, at most 28: a button 300 wide gets 18. The far corner takes negative
  // offsets because both corners move inwards.
  t->rectTransform()->SetOffsetMin({pad, 6});
  t->rectTransform()->SetOffsetMax({-pad, -6});
  t->wrap = false;
  t->bestFit = true;
  return b;
}

ScrollRect* UiFactory::CreateScrollView(const std::string& name, GameObject* parent, Vector2 size) {
  GameObject* go = GameObject::CreateUI(name, parent);
  go->rectTransform()->sizeDelta = size;
  GameObject* viewport = GameObject::CreateUI("Viewport", go);
  viewport->rectTransform()->Stretch();
  auto* vImg = viewport->AddComponent<Image>();
  vImg->color = Color::Clear();  // takes the presses between rows
  viewport->AddComponent<Mask>()->showMaskGraphic = false;
  GameObject* content = GameObject::CreateUI("Content", viewport);
  RectTransform* crt = content->rectTransform();
  // Both anchors lie on the viewport's top edge, so a zero width delta means the full viewport
  // width. The height stays zero until the layout group arranges the rows.
  crt->anchorMin = {0, 1};
  crt->anchorMax = {1, 1};
  crt->pivot = {0.5f, 1};
  crt->sizeDelta = {0, 0};
  content->AddComponent<VerticalLayoutGroup>();
  // Added last, when Viewport and Content are already in place.
  return go->AddComponent<ScrollRect>();
}

InputField* UiFactory::CreateInputField(const std::string& name, GameObject* parent, const std::string& placeholder,
                                        Vector2 size, float fontSize) {
  Image* img = CreatePanel(name, parent, size, Color(1, 1, 1, 0.92f), 16);
  GameObject* go = img->gameObject();
  // Created before the typed text, so as the earlier sibling it is drawn behind it.
  Text* ph = CreateText("Placeholder", go, placeholder, fontSize, {0, 0}, TextAnchor::MiddleLeft);
  ph->rectTransform()->Stretch();
  ph->rectTransform()->SetOffsetMin({24, 0});
  ph->rectTransform()->SetOffsetMax({-24, 0});
  ph->color = Color(0.45f, 0.5f, 0.52f, 1);
  ph->wrap = false;
  ph->bestFit = true;
  Text* t = CreateText("Text", go, "", fontSize, {0, 0}, TextAnchor::MiddleLeft);
  t->rectTransform()->Stretch();
  t->rectTransform()->SetOffsetMin({24, 0});
  t->rectTransform()->SetOffsetMax({-24, 0});
  t->color = Color(0.1f, 0.12f, 0.14f, 1);
  t->wrap = false;
  return go->AddComponent<InputField>();
}

GameObject* UiFactory::ContentOf(ScrollRect* scroll) {
  // A null scroll view gives null instead of a lookup.
  return scroll ? scroll->gameObject()->FindChild("Viewport/Content") : nullptr;
}
