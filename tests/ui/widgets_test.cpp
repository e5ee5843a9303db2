#include <gtest/gtest.h>

#include "state/catalogue.h"
#include "ui_test_support.h"

namespace {
// A scroll list of 31 rows of 120 units in a 600-unit viewport.
struct List : UiScene {
  ScrollRect* scroll;
  GameObject* content;
  std::vector<int> clicked;
  List() {
    scroll = UiFactory::CreateScrollView("Scroll View", canvasObject, {800, 600});
    content = UiFactory::ContentOf(scroll);
    for (int i = 0; i < catalogue::FISH_TYPE_NUM; ++i) {
      Button* row = UiFactory::CreateButton("Button" + std::to_string(i), content, "Row " + std::to_string(i), {0, 110},
                                            Color::FromHex(0x1d5c63), 12);
      row->rectTransform()->sizeDelta.y = 120;
      row->AddListener([this, i] { clicked.push_back(i); });
    }
    app.Step();
  }
  float units(float renderPixels) const { return renderPixels / canvas->scaleFactor(); }
  Vector2 ViewCentre() { return Center(scroll->gameObject()); }
};

TEST(ScrollRect, RowsStayClickableAfterScrolling) {
  List ui;
  EXPECT_NEAR(ui.scroll->scrollRange(), 31 * 120 - 600, 1e-3);
  EXPECT_FLOAT_EQ(ui.scroll->verticalNormalizedPosition(), 1);
  // A row below the viewport cannot be pressed through the mask.
  GameObject* row20 = ui.content->FindChild("Button20");
  EXPECT_EQ(EventSystem::Raycast(ui.Center(row20)), nullptr);

  // Drag the list up by 2000 units; the press that started on a row gives no click.
  const Vector2 from = ui.ViewCentre() + Vector2(0, -200);
  const Vector2 to = from + Vector2(0, 2000 * ui.canvas->scaleFactor());
  ui.Drag(from, to, 10, false);
  EXPECT_NEAR(ui.content->rectTransform()->anchoredPosition.y, 2000, 1);
  ui.Release(to);
  EXPECT_TRUE(ui.clicked.empty());
  // Inertia carries on for a while after the release, then stops inside the range.
  ui.app.RunSeconds(3);
  const float y = ui.content->rectTransform()->anchoredPosition.y;
  EXPECT_GE(y, 2000);
  EXPECT_LE(y, ui.scroll->scrollRange() + 0.01f);
  EXPECT_FLOAT_EQ(ui.scroll->velocity(), 0);

  // Whatever row is now in the middle of the viewport takes the click, by tap and by path.
  GameObject* hit = EventSystem::Raycast(ui.ViewCentre());
  ASSERT_NE(hit, nullptr);
  const int expected = std::stoi(hit->name().substr(6));
  EXPECT_GT(expected, 15);
  ui.Tap(ui.ViewCentre());
  ui.Click("Canvas/Scroll View/Viewport/Content/" + hit->name());
  EXPECT_EQ(ui.clicked, (std::vector<int>{expected, expected}));
}

TEST(ScrollRect, WheelClampsAndOverscrollSpringsBack) {
  List ui;
  ui.Frame([&] {
    Input::PointerMove(ui.ViewCentre());
    Input::Scroll(-3);  // towards the user: later rows
  });
  EXPECT_NEAR(ui.content->rectTransform()->anchoredPosition.y, 3 * ui.scroll->scrollSensitivity, 1e-3);
  ui.Frame([&] { Input::Scroll(100); });
  EXPECT_FLOAT_EQ(ui.content->rectTransform()->anchoredPosition.y, 0);
  // Pulled down past the top, the list follows less than the pointer and comes back after the release.
  const Vector2 from = ui.ViewCentre();
  ui.Drag(from, from + Vector2(0, -400 * ui.canvas->scaleFactor()), 5);
  EXPECT_LT(ui.content->rectTransform()->anchoredPosition.y, 0);
  EXPECT_GT(ui.content->rectTransform()->anchoredPosition.y, -400);
  ui.app.RunSeconds(1);
  EXPECT_FLOAT_EQ(ui.content->rectTransform()->anchoredPosition.y, 0);
  EXPECT_TRUE(ui.clicked.empty());
}

struct Field : UiScene {
  InputField* field;
  Text* shown;
  GameObject* placeholder;
  std::vector<std::string> ended;
  Field() {
    field = UiFactory::CreateInputField("code", canvasObject, "Enter the code here", {700, 120});
    field->onEndEdit = [this](const std::string& t) { ended.push_back(t); };
    shown = field->gameObject()->FindChild("Text")->GetComponent<Text>();
    placeholder = field->gameObject()->FindChild("Placeholder");
    app.Step();
  }
};

TEST(InputField, TypingWithImeCompositionThenCommit) {
  Field ui;
  EXPECT_TRUE(ui.placeholder->activeSelf());
  ui.Tap(ui.field->gameObject());
  ASSERT_TRUE(ui.field->isFocused());
  ui.Frame([] { Input::TypeText("abc"); });
  EXPECT_EQ(ui.field->text(), "abc");
  EXPECT_FALSE(ui.placeholder->activeSelf());
  // The composition shows after the committed text, underlined, without being part of it.
  ui.Frame([] { Input::SetComposition("にほん"); });
  EXPECT_EQ(ui.field->text(), "abc");
  EXPECT_EQ(ui.shown->text, "abcにほん");
  GameObject* underline = ui.shown->gameObject()->FindChild("Composition");
  ASSERT_NE(underline, nullptr);
  EXPECT_TRUE(underline->activeSelf());
  EXPECT_GT(underline->rectTransform()->sizeDelta.x, 100);
  ui.Frame([] {
    Input::SetComposition("");
    Input::TypeText("日本");
  });
  EXPECT_EQ(ui.field->text(), "abc日本");
  EXPECT_EQ(ui.shown->text, "abc日本");
  ui.app.Step();
  EXPECT_FALSE(underline->activeSelf());
  // Backspace removes a whole character; a tag-like input is shown as typed.
  ui.Frame([] { Input::TypeText("\b<b>"); });
  EXPECT_EQ(ui.field->text(), "abc日<b>");
  EXPECT_FALSE(ui.shown->richText);
  // Paste takes the clipboard's first line; pressing elsewhere ends the edit.
  ui.app.device().SetClipboard("XY12\nrest");
  ui.Frame([] { Input::TypeText("\x16"); });
  EXPECT_EQ(ui.field->text(), "abc日<b>XY12");
  ui.Tap(ui.canvas->CanvasToScreen({10, 10}));
  EXPECT_FALSE(ui.field->isFocused());
  EXPECT_EQ(ui.ended, (std::vector<std::string>{"abc日<b>XY12"}));
  // Unfocused, typing goes nowhere.
  ui.Frame([] { Input::TypeText("zzz"); });
  EXPECT_EQ(ui.field->text(), "abc日<b>XY12");
}

TEST(InputField, CharacterLimitAndEnter) {
  Field ui;
  ui.field->characterLimit = 4;
  ui.Click("Canvas/code");
  ui.Frame([] { Input::TypeText("あいうえお"); });
  EXPECT_EQ(ui.field->text(), "あいうえ");
  ui.Frame([] { Input::TypeText("\r"); });
  EXPECT_FALSE(ui.field->isFocused());
  EXPECT_EQ(ui.ended.size(), 1u);
}
}  // namespace
