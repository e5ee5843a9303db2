/*
 * Builds the common shell of a full-screen panel: a dimmed backdrop, a framed container with a
 * title, and a back button that runs the caller's callback.
 */
#include "screens/overlay_panel.h"

#include "platform/engine/engine.h"
#include "platform/ui/ui.h"
#include "screens/screen_style.h"
#include "text/language_helper.h"

GameObject* OverlayPanel::Build(GameObject* canvas, const std::string& name, const std::string& title,
                                std::function<void()> onBack) {
  GameObject* root = GameObject::CreateUI(name, canvas);
  root->rectTransform()->Stretch();
  root->AddComponent<CanvasGroup>();
  // Created before the container so that it lies behind it.
  UiFactory::CreatePanel("backdrop", root, {0, 0}, Color(0, 0, 0, 0.35f))->rectTransform()->Stretch();
  Image* panel = UiFactory::CreatePanel("container", root, {0, 0}, screen_style::kPanel, 48);
  RectTransform* rt = panel->rectTransform();
  rt->SetAnchors({0, 0}, {1, 1});
  // The frame follows the canvas size, staying 40 units off the sides and 60 off the top and
  // bottom.
  rt->SetOffsetMin({40, 60});
  rt->SetOffsetMax({-40, -60});
  Text* heading = UiFactory::CreateText("title", panel->gameObject(), title, 64, {0, 120});
  heading->rectTransform()->SetAnchors({0, 1}, {1, 1});
  heading->rectTransform()->anchoredPosition = {0, -90};
  heading->color = screen_style::kGold;
  Button* back = UiFactory::CreateButton("BtnBack", panel->gameObject(), LanguageHelper::GetText(TextType::BtnBack),
                                         {360, 140}, screen_style::kButton);
  back->rectTransform()->SetAnchors({0.5f, 0}, {0.5f, 0});
  back->rectTransform()->anchoredPosition = {0, 120};
  if (Text* t = back->GetComponentInChildren<Text>(true)) t->fontSize = 52;
  back->AddListener(std::move(onBack));
  // The shell is returned hidden, so the caller can add its content first and must activate it to
  // show it.
  root->SetActive(false);
  return root;
}
