#include <gtest/gtest.h>

#include "ui_test_support.h"

namespace {
struct Clicks {
  int a = 0, b = 0;
};

// Two overlapping buttons "a" (below) and "b" (on top) inside "panel".
struct Overlap : UiScene {
  Clicks clicks;
  Button* a;
  Button* b;
  GameObject* panel;
  Overlap() {
    panel = UiFactory::CreatePanel("panel", canvasObject, {800, 800}, Color(0, 0.3f, 0.3f, 0.8f), 40)->gameObject();
    a = UiFactory::CreateButton("a", panel, "A", {400, 200});
    b = UiFactory::CreateButton("b", panel, "B", {400, 200});
    b->rectTransform()->anchoredPosition = {200, 0};  // covers the right half of "a"
    a->AddListener([this] { ++clicks.a; });
    b->AddListener([this] { ++clicks.b; });
    app.Step();
  }
  // Render pixels of a canvas point relative to the canvas centre.
  Vector2 At(float x, float y) { return canvas->CanvasToScreen(canvas->size() * 0.5f + Vector2(x, y)); }
};

TEST(HitTest, LaterSiblingWinsWhereTheyOverlap) {
  Overlap ui;
  EXPECT_EQ(EventSystem::Raycast(ui.At(100, 0)), ui.b->gameObject());
  EXPECT_EQ(EventSystem::Raycast(ui.At(-100, 0)), ui.a->gameObject());
  ui.Tap(ui.At(100, 0));
  ui.Tap(ui.At(-100, 0));
  EXPECT_EQ(ui.clicks.b, 1);
  EXPECT_EQ(ui.clicks.a, 1);
  // Reordering the siblings reorders the hits.
  ui.a->gameObject()->SetAsLastSibling();
  ui.Tap(ui.At(100, 0));
  EXPECT_EQ(ui.clicks.a, 2);
  // The panel's background takes what no button covers (and so blocks the scene behind it).
  EXPECT_EQ(EventSystem::Raycast(ui.At(0, 300)), ui.panel);
  EXPECT_EQ(EventSystem::Raycast(ui.At(0, 600)), nullptr);
  // What the main screen asks before taking a tap as a tap on the tank.
  ui.Frame([&] { Input::PointerMove(ui.At(0, 300)); });
  EXPECT_TRUE(EventSystem::IsPointerOverUI());
  ui.Frame([&] { Input::PointerMove(ui.At(0, 600)); });
  EXPECT_FALSE(EventSystem::IsPointerOverUI());
  // The panel's rounded corner lets the pointer through.
  EXPECT_EQ(EventSystem::Raycast(ui.At(398, 398)), nullptr);
}

TEST(HitTest, HiddenParentAndGroupsThatDoNotBlock) {
  Overlap ui;
  ui.b->gameObject()->SetActive(false);
  EXPECT_EQ(EventSystem::Raycast(ui.At(100, 0)), ui.a->gameObject());
  ui.b->gameObject()->SetActive(true);

  // A fully transparent group still takes presses (a popup waiting to fade in honours its buttons).
  auto* group = ui.b->gameObject()->AddComponent<CanvasGroup>();
  group->alpha = 0;
  ui.Tap(ui.At(100, 0));
  EXPECT_EQ(ui.clicks.b, 1);
  // Without blocksRaycasts the group is passed through to what lies below.
  group->blocksRaycasts = false;
  ui.Tap(ui.At(100, 0));
  EXPECT_EQ(ui.clicks.b, 1);
  EXPECT_EQ(ui.clicks.a, 1);
  // A non-interactable group above keeps its buttons from reacting, but still blocks.
  group->blocksRaycasts = true;
  group->interactable = false;
  ui.Tap(ui.At(100, 0));
  EXPECT_EQ(ui.clicks.b, 1);
  EXPECT_EQ(ui.clicks.a, 1);

  ui.panel->SetActive(false);
  EXPECT_EQ(EventSystem::Raycast(ui.At(-100, 0)), nullptr);
  ui.Tap(ui.At(-100, 0));
  EXPECT_EQ(ui.clicks.a, 1);
}

TEST(HitTest, HigherCanvasAndMasksClipHits) {
  Overlap ui;
  GameObject* top = UiFactory::CreateCanvas("Overlay");
  top->GetComponent<Canvas>()->sortingOrder = 10;
  Image* shade = UiFactory::CreatePanel("shade", top, {0, 0}, Color(0, 0, 0, 0.5f));
  shade->rectTransform()->Stretch();
  ui.app.Step();
  EXPECT_EQ(EventSystem::Raycast(ui.At(100, 0)), shade->gameObject());
  top->SetActive(false);
  EXPECT_EQ(EventSystem::Raycast(ui.At(100, 0)), ui.b->gameObject());

  // A mask clips its children's hits to its rect.
  ui.panel->AddComponent<Mask>();
  ui.b->rectTransform()->anchoredPosition = {500, 0};  // half outside the panel
  EXPECT_EQ(EventSystem::Raycast(ui.At(450, 0)), nullptr);
  EXPECT_EQ(EventSystem::Raycast(ui.At(350, 0)), ui.b->gameObject());
}

TEST(Button, PressReleaseClickTintAndObserver) {
  Overlap ui;
  std::vector<std::string> order;
  ui.b->onPress.push_back([&] { order.push_back("press"); });
  ui.b->onRelease.push_back([&] { order.push_back("release"); });
  ui.b->AddListener([&] { order.push_back("click"); });
  int observed = 0;
  Button::SetClickObserver([&](Button& b) {
    EXPECT_EQ(&b, ui.b);
    ++observed;
  });
  ui.Frame([&] { Input::PointerDown(ui.At(100, 0)); });
  EXPECT_TRUE(ui.b->pressed());
  EXPECT_EQ(ui.b->GetComponent<Image>()->tint, ui.b->pressedColor);
  // Released away from the button: a release but no click.
  ui.Frame([&] { Input::PointerUp(ui.At(100, 500)); });
  EXPECT_EQ(order, (std::vector<std::string>{"press", "release"}));
  ui.Tap(ui.At(100, 0));
  EXPECT_EQ(order, (std::vector<std::string>{"press", "release", "press", "release", "click"}));
  EXPECT_EQ(observed, 1);
  ui.b->interactable = false;
  ui.app.Step();
  EXPECT_EQ(ui.b->GetComponent<Image>()->tint, ui.b->disabledColor);
  ui.Tap(ui.At(100, 0));
  EXPECT_EQ(observed, 1);
  Button::SetClickObserver(nullptr);
}

TEST(Button, InputScriptClicksByPath) {
  Overlap ui;
  ui.Click("Canvas/panel/b");
  EXPECT_EQ(ui.clicks.b, 1);
  ui.Click("panel/a");  // relative to the canvas; the visible part of "a" is under "b", so "b" gets it
  EXPECT_EQ(ui.clicks.b, 2);
  EXPECT_TRUE(ui.app.Logged("covered by Canvas/panel/b"));
  ui.Click("UI/panel/b/Text");  // a label passes the press to its button
  EXPECT_EQ(ui.clicks.b, 3);
  ui.Click("Canvas/panel/missing");
  EXPECT_TRUE(ui.app.Logged("nothing to click at Canvas/panel/missing"));
}
}  // namespace

TEST(Button, InputScriptClicksByTheEndOfAPath) {
  UiScene ui;
  // Two panels each with an "ok" button; the later one is drawn on top, so "ok" means its button.
  int low = 0, high = 0, deep = 0;
  GameObject* first = UiFactory::CreatePanel("first", ui.canvasObject, {600, 600}, Color::Black())->gameObject();
  GameObject* second = UiFactory::CreatePanel("second", ui.canvasObject, {600, 600}, Color::Black())->gameObject();
  first->rectTransform()->anchoredPosition = {0, 500};
  second->rectTransform()->anchoredPosition = {0, -300};
  UiFactory::CreateButton("ok", first, "low", {200, 100})->AddListener([&] { ++low; });
  UiFactory::CreateButton("ok", second, "high", {200, 100})->AddListener([&] { ++high; });
  GameObject* list = GameObject::CreateUI("content", second);
  list->rectTransform()->anchoredPosition = {0, 200};
  UiFactory::CreateButton("Button3", list, "3", {200, 100})->AddListener([&] { ++deep; });
  UiFactory::CreateButton("xok", second, "no", {100, 100})->rectTransform()->anchoredPosition = {250, 250};
  ui.app.Step();

  struct Case {
    const char* path;
    int low, high, deep;
  };
  for (const Case& c : {Case{"ok", 0, 1, 0}, Case{"second/ok", 0, 2, 0}, Case{"content/Button3", 0, 2, 1},
                        Case{"Canvas/first/ok", 1, 2, 1}, Case{"k", 1, 2, 1}, Case{"ntent/Button3", 1, 2, 1}}) {
    SCOPED_TRACE(c.path);
    ui.Click(c.path);
    EXPECT_EQ(low, c.low);
    EXPECT_EQ(high, c.high);
    EXPECT_EQ(deep, c.deep);
  }
  // A hidden element is not a match: the visible one below it is.
  second->SetActive(false);
  ui.Click("ok");
  EXPECT_EQ(low, 2);
}
