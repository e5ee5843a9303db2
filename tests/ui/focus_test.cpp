// Keyboard play in the UI toolkit: the focus ring moves among the buttons a click would reach (a dialog
// keeps it inside), Enter presses; and the text size reflows texts without letting them overflow.
#include <gtest/gtest.h>

#include "platform/ui/focus_manager.h"
#include "ui_test_support.h"

namespace {
// Sends one key within a frame of its own, so the tests can read the focus as soon as this
// returns.
void Key(UiScene& ui, NavKey k) {
  ui.Frame([k] { Input::Navigate(k); });
}

TEST(FocusManager, TabArrowsAndEnterStayInsideTheTopDialog) {
  UiScene ui;
  GameObject* c = ui.canvasObject;
  // Stays -1 until a listener stores its button's index, so the later check for 2 shows which
  // button Enter reached.
  int pressed = -1;
  Button* row[3];
  for (int i = 0; i < 3; ++i) {
    row[i] = UiFactory::CreateButton("b" + std::to_string(i), c, "B", {200, 100});
    // Puts the buttons at x -300, 0 and 300 on one height, so creation order and left-to-right
    // order agree for both Tab and the arrows.
    row[i]->gameObject()->rectTransform()->anchoredPosition = {-300.f + 300.f * i, -600};
    row[i]->AddListener([&pressed, i] { pressed = i; });
  }
  ui.app.Step();
  // The first key only reveals the focus and does not step past the first button. From there Right
  // goes to 1, Previous back to 0, and Previous again wraps to 2.
  Key(ui, NavKey::Next);
  EXPECT_EQ(FocusManager::focused(), row[0]) << "the first key shows the focus on the first button";
  ASSERT_NE(row[0]->gameObject()->FindChild("FocusRing"), nullptr);
  Key(ui, NavKey::Right);
  EXPECT_EQ(FocusManager::focused(), row[1]);
  Key(ui, NavKey::Previous);
  EXPECT_EQ(FocusManager::focused(), row[0]);
  Key(ui, NavKey::Previous);
  EXPECT_EQ(FocusManager::focused(), row[2]) << "Shift+Tab wraps around";
  Key(ui, NavKey::Activate);
  EXPECT_EQ(pressed, 2);

  // A dialog over everything: only its buttons are reachable, the ones below are covered.
  Image* backdrop = UiFactory::CreatePanel("dialog", c, {1080, 1920}, Color(0, 0, 0, 0.5f));
  Button* ok = UiFactory::CreateButton("btnOK", backdrop->gameObject(), "OK", {300, 120});
  Button* cancel = UiFactory::CreateButton("btnCancel", backdrop->gameObject(), "Cancel", {300, 120});
  cancel->gameObject()->rectTransform()->anchoredPosition = {0, -200};
  ui.app.Step();
  const std::vector<Button*> reachable = FocusManager::Reachable();
  EXPECT_EQ(reachable, (std::vector<Button*>{ok, cancel}));
  // The focus was still on row[2], now covered, so this Down lands on OK instead of moving on from
  // it. The second Down makes the actual move to Cancel.
  Key(ui, NavKey::Down);
  EXPECT_EQ(FocusManager::focused(), ok) << "the covered focus gives way to the dialog's first button";
  Key(ui, NavKey::Down);
  EXPECT_EQ(FocusManager::focused(), cancel);
  // Disabled while it holds the focus, so the next key has to leave it and also skip it as a
  // target.
  cancel->interactable = false;
  Key(ui, NavKey::Next);
  EXPECT_EQ(FocusManager::focused(), ok) << "a button that cannot be pressed takes no focus";

  // A pointer press hides the ring.
  ui.Tap(Vector2{5, 5});
  ui.app.Step();
  EXPECT_EQ(ok->gameObject()->FindChild("FocusRing"), nullptr);
}

TEST(TextSize, LargerWhereItFitsNeverOverflowing) {
  UiScene ui;
  Text* roomy = UiFactory::CreateText("roomy", ui.canvasObject, "Settings", 40, {800, 300});
  Text* tight = UiFactory::CreateText("tight", ui.canvasObject, "Automatic feeding", 40, {420, 60});
  // Without wrapping the text cannot escape into a second line, so the 420-unit width is what
  // limits its growth.
  tight->wrap = false;
  ui.app.Step();
  const float roomyAt100 = roomy->layout().contentWidth;
  const float tightAt100 = tight->layout().contentWidth;
  // The text has to fit at normal size, or the bounds in the loop, no wider than the box and no
  // narrower than now, could contradict each other.
  ASSERT_LE(tightAt100, 420);
  for (const float scale : {1.25f, 1.5f}) {
    Text::SetScale(scale);
    // The roomy text must grow in proportion, within 5 percent of its original width. The tight
    // one may grow only up to its box, with half a unit of tolerance.
    EXPECT_NEAR(roomy->layout().contentWidth, roomyAt100 * scale, roomyAt100 * 0.05f) << scale;
    EXPECT_LE(tight->layout().contentWidth, 420.5f) << scale;
    EXPECT_LE(tight->layout().contentHeight, 60.5f) << scale;
    EXPECT_GE(tight->layout().contentWidth, tightAt100) << scale;
  }
  // The scale is static and applies to every Text, so it is put back for later tests. The width
  // must return to its first value, which shows that scales replace each other rather than
  // multiply.
  Text::SetScale(1);
  EXPECT_FLOAT_EQ(roomy->layout().contentWidth, roomyAt100);
}
}  // namespace
