/*
 * Checks the popup's layout, its timing and what its buttons report. Texts are set before Show,
 * which lays out the buttons, waits for the delay and then fades the window in over 0.3 s. A press
 * or the back key hides the popup first and then hands a CLOSE_TYPE to the end callback, so that
 * the callback can open the next message on the same popup object. The tests share that object
 * through the fixture's popup pointer and move time on with RunSeconds.
 */
#include "screens/popup_window.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/engine/time.h"
#include "screens/screen_fixture.h"
#include "text/language_helper.h"

namespace {
using PopupTest = ScreenFixture;

// The first three fields are the input; okPos, okWidth and rewardShown are the expected layout.
// rewardShown can differ from reward, because Cancel takes precedence.
struct LayoutCase {
  bool cancel, reward;
  const char* okText;
  Vector2 okPos;
  float okWidth;
  bool rewardShown;
};
}  // namespace

TEST_F(PopupTest, HiddenUntilShownThenLaysOutItsButtons) {
  EXPECT_EQ(PopupWindow::instance(), popup);
  EXPECT_FALSE(popup->gameObject()->activeSelf());
  EXPECT_FALSE(Shown("window/btnReward"));
  EXPECT_FALSE(PopupWindow::isActive());

  // OK is 560 wide beside no Cancel if its text is long or Reward is shown, else 296. 購入する has 12
  // bytes in UTF-8 but counts as 4, so it stays narrow; "Buy it now" stays narrow because of
  // Cancel.
  const LayoutCase cases[] = {
      {true, true, "OK", {-137, 151}, 296, false},       // Reward only without Cancel
      {false, false, "OK", {0, 151}, 296, false},        // one short button
      {false, false, "Buy it", {0, 151}, 560, false},    // 6 characters: wide
      {false, false, "購入する", {0, 151}, 296, false},  // 4 UTF-16 units
      {true, false, "Buy it now", {-137, 151}, 296, false}, {false, true, "OK", {0, 332}, 560, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.okText) + (c.cancel ? " +cancel" : "") + (c.reward ? " +reward" : ""));
    popup->SetText("message");
    // Comes before Show, since the width of the OK button depends on its text.
    popup->SetButtonText(c.okText, "Cancel", "Watch");
    popup->Show({.showCancel = c.cancel, .showReward = c.reward, .height = 700});
    auto* ok = Element("window/btnOK")->rectTransform();
    EXPECT_TRUE(PopupWindow::isActive());
    EXPECT_EQ(ok->anchoredPosition, c.okPos);
    EXPECT_EQ(ok->sizeDelta, Vector2(c.okWidth, 157));
    EXPECT_EQ(Shown("window/btnCancel"), c.cancel);
    EXPECT_EQ(Shown("window/btnReward"), c.rewardShown);
    EXPECT_EQ(Element("window")->rectTransform()->sizeDelta, Vector2(822, 700));
    EXPECT_EQ(Element("window/btnOK/Text")->GetComponent<Text>()->text, c.okText);
    EXPECT_EQ(Element("window/Text")->GetComponent<Text>()->text, "message");
  }
}

TEST_F(PopupTest, FadesAndPopsInAfterTheDelayThenRunsTheStartCallback) {
  int started = 0;
  popup->SetButtonText("OK", "", "");
  // The fade runs from 1.0 s to 1.3 s. The checks fall at 0.9 s, before it, and at 1.1 s, in the
  // middle of it.
  popup->Show({.delay = 1.0f, .start_callback = [&] { ++started; }});
  auto* group = popup->GetComponent<CanvasGroup>();
  Transform& panel = Element("window")->transform();
  app.RunSeconds(0.9);
  EXPECT_EQ(group->alpha, 0);
  app.RunSeconds(0.2);  // the fade has begun: the panel pops from 0.3
  EXPECT_GT(group->alpha, 0);
  EXPECT_LT(panel.localScale.x, 1);
  EXPECT_GE(panel.localScale.x, 0.3f);
  EXPECT_EQ(started, 0);
  // Closed before the fade ends: the start callback still runs at delay + 0.3 s.
  popup->OnClickOK();
  // Moves from 1.1 s to 1.4 s, past the 1.3 s at which the start callback is due, although the
  // popup is already hidden.
  app.RunSeconds(0.3);
  EXPECT_EQ(started, 1);
  EXPECT_FLOAT_EQ(panel.localScale.x, 1);
}

TEST_F(PopupTest, ButtonPressHidesThenCallsBackThenClicksAndChains) {
  std::vector<CLOSE_TYPE> closes;
  bool hiddenInCallback = false;
  int soundsInCallback = -1;
  popup->SetText("first");
  popup->SetButtonText("OK", "Cancel", "");
  popup->Show({.end_callback =
                   [&](CLOSE_TYPE t) {
                     closes.push_back(t);
                     // Recorded inside the callback, because ShowMessage on the same popup makes
                     // it active again straight after.
                     hiddenInCallback = !popup->gameObject()->activeSelf() && !PopupWindow::isActive();
                     // Stays 0 here and is 1 after the press: the click sound comes after the
                     // callback.
                     soundsInCallback = ClickSounds();
                     UIManager::ShowMessage("second", 0.3f, PopupWindow::DEFAULT_HEIGHT, [&](CLOSE_TYPE t2) { closes.push_back(t2); });
                   },
               .showCancel = true});
  app.RunSeconds(0.3);  // popped in: the buttons stand still
  // A marker value, to show that the press overwrites it with a time two seconds before now.
  manager->feeding.mouseDownTime = 100;
  Click("PopupWindow/window/btnCancel");

  // One entry only: opening the second message must not report a close of its own.
  ASSERT_EQ(closes, std::vector<CLOSE_TYPE>{CLOSE_TYPE::CANCEL});
  EXPECT_TRUE(hiddenInCallback);
  EXPECT_EQ(soundsInCallback, 0);
  EXPECT_EQ(ClickSounds(), 1);
  EXPECT_NEAR(manager->feeding.mouseDownTime, Time::realtimeSinceStartup() - 2.0, 0.1);
  // The chained message stays open with one OK button.
  EXPECT_TRUE(PopupWindow::isActive());
  EXPECT_EQ(Element("window/Text")->GetComponent<Text>()->text, "second");
  EXPECT_EQ(Element("window/btnOK/Text")->GetComponent<Text>()->text, LanguageHelper::GetText(TextType::BtnOK));
  EXPECT_FALSE(Shown("window/btnCancel"));

  app.RunSeconds(0.6);  // its 0.3 s delay and fade
  Click("PopupWindow/window/btnOK");
  EXPECT_EQ(closes, (std::vector<CLOSE_TYPE>{CLOSE_TYPE::CANCEL, CLOSE_TYPE::OK}));
  EXPECT_FALSE(PopupWindow::isActive());
  // A press arriving once the popup is closed is ignored.
  popup->OnClickReward();
  EXPECT_EQ(closes.size(), 2u);
  // Two real presses, two sounds; the ignored one adds neither a sound nor a callback.
  EXPECT_EQ(ClickSounds(), 2);
}

TEST_F(PopupTest, RewardButtonPassesReward) {
  // Starts as OK, so that only the callback can turn it into REWARD.
  CLOSE_TYPE got = CLOSE_TYPE::OK;
  popup->SetButtonText("OK", "", "Watch");
  popup->Show({.end_callback = [&](CLOSE_TYPE t) { got = t; }, .showReward = true});
  app.RunSeconds(0.3);
  Click("PopupWindow/window/btnReward");
  EXPECT_EQ(got, CLOSE_TYPE::REWARD);
  // REWARD is the zero value, so a CLOSE_TYPE that is zero-initialised means REWARD and not OK.
  EXPECT_EQ(static_cast<int>(CLOSE_TYPE::REWARD), 0);
  EXPECT_EQ(static_cast<int>(CLOSE_TYPE::OK), 1);
  EXPECT_EQ(static_cast<int>(CLOSE_TYPE::CANCEL), 2);
}

TEST_F(PopupTest, BackKeyCancelsWhenCancelIsShownElseConfirms) {
  struct Case {
    bool cancel, reward;
    CLOSE_TYPE expected;
  };
  // The second case shows that the back key confirms with OK even when the Reward button is there.
  for (const Case c :
       {Case{true, false, CLOSE_TYPE::CANCEL}, Case{false, true, CLOSE_TYPE::OK}, Case{false, false, CLOSE_TYPE::OK}}) {
    std::vector<CLOSE_TYPE> got;
    popup->SetButtonText("OK", "Cancel", "Watch");
    popup->Show(
        {.end_callback = [&](CLOSE_TYPE t) { got.push_back(t); }, .showCancel = c.cancel, .showReward = c.reward});
    // Pressed without waiting for the fade, so the key has to work from the moment of Show.
    Back();
    EXPECT_EQ(got, std::vector<CLOSE_TYPE>{c.expected});
    EXPECT_FALSE(PopupWindow::isActive());
  }
  // With nothing open the back key asks before quitting; Cancel keeps the game running, Quit ends it.
  Back();
  ASSERT_TRUE(PopupWindow::isActive());
  EXPECT_EQ(Element("window/Text")->GetComponent<Text>()->text, LanguageHelper::GetText(TextType::MessageConfirmQuit));
  EXPECT_TRUE(Shown("window/btnCancel"));
  // The question shows Cancel, so a second back press dismisses it and does not quit.
  Back();
  EXPECT_FALSE(PopupWindow::isActive());
  EXPECT_FALSE(Application::quitRequested());
  Back();
  app.RunSeconds(0.3);
  Click("PopupWindow/window/btnOK");
  EXPECT_TRUE(Application::quitRequested());
}

TEST_F(PopupTest, ShowReplacesAnOpenPopupAndForgetsItsThumbnail) {
  int firstEnded = 0, secondEnded = 0;
  // 2 x 2 pixels of 4 bytes each make the 16 bytes.
  Sprite* pic = Sprite::Create("pic", 2, 2, std::vector<uint8_t>(16, 255));
  popup->SetButtonText("OK", "", "");
  popup->Show({.end_callback = [&](CLOSE_TYPE) { ++firstEnded; }});
  // Comes after Show, because Show hides the thumbnail of the message before.
  popup->SetThumbnail(pic, 10, 20, 200, 150);
  GameObject* thumb = Element("window/picture/thumbnail");
  EXPECT_TRUE(thumb->activeSelf());
  EXPECT_EQ(thumb->rectTransform()->localPosition, Vector3(10, 20, 0));
  EXPECT_EQ(thumb->rectTransform()->sizeDelta, Vector2(200, 150));
  EXPECT_EQ(thumb->GetComponent<Image>()->sprite, pic);

  // Replaces the first message while it is open. Its end callback is dropped without being run, so
  // firstEnded stays 0.
  popup->Show({.end_callback = [&](CLOSE_TYPE) { ++secondEnded; }});
  EXPECT_FALSE(thumb->activeSelf());
  app.RunSeconds(0.3);
  Click("PopupWindow/window/btnOK");
  EXPECT_EQ(firstEnded, 0);
  EXPECT_EQ(secondEnded, 1);

  popup->Show({});
  // Without a sprite the thumbnail stays hidden, whatever the size given.
  popup->SetThumbnail(nullptr, 0, 0, 10, 10);
  EXPECT_FALSE(thumb->activeSelf());
}
