/*
 * Plays timed input scripts through the scripted device and checks what reaches the app: pointer,
 * key and text state in Input, the size in Screen, or the app's paused flag. LoadScript reads a
 * whole text and queues its events, and they come out only as Step or RunSeconds moves the app's
 * time on. ParseScript gives the bare event list without an app, which shows how a line is split
 * into time, kind and argument.
 */
#include <gtest/gtest.h>

#include "support/test_app.h"

#include "platform/engine/input.h"

TEST(InputScript, EventsArriveAtTheirTimesInRenderPixels) {
  TestApp app;
  Screen::SetResolution(540, 960, false);  // render at half the 1080 x 1920 window
  std::string error;
  ASSERT_TRUE(
      app.device().LoadScript("# a comment\n\nat 0.5 tap 100 200\nat 1 back\nat 2 resize 1920 1080\n"
                              "at 3 type こんにちは\n",
                              error))
      << error;
  bool sawDown = false, sawUp = false, sawBack = false;
  Vector2 downAt{};
  std::string typed;
  // The frames must reach past the last event at 3 s: with steps under 1/40 s, 120 of them would
  // end before the text is typed.
  for (int i = 0; i < 120; ++i) {
    app.Step();
    if (Input::GetPointerDown()) {
      sawDown = true;
      downAt = Input::pointerPosition();
    }
    if (Input::GetPointerUp()) {
      EXPECT_TRUE(sawDown);  // the release comes in a later frame than the press
      sawUp = true;
    }
    sawBack |= Input::GetBackKeyDown();
    // Joined over all frames, so the check does not depend on which frame brings the text.
    typed += Input::inputString();
  }
  EXPECT_TRUE(sawDown && sawUp && sawBack);
  // Scripts count window pixels from the top left, Input counts render pixels from the bottom: x
  // is 100 / 2 = 50 and y is (1920 - 200) / 2 = 860.
  EXPECT_FLOAT_EQ(downAt.x, 50);
  EXPECT_FLOAT_EQ(downAt.y, (1920 - 200) / 2.f);
  EXPECT_EQ(Screen::width(), 960);  // the render scale survives the rotation
  EXPECT_EQ(Screen::height(), 540);
  EXPECT_EQ(typed, "こんにちは");
}

TEST(InputScript, BadLinesAreNamed) {
  TestApp app;
  for (const char* bad :
       {"tap 1 2", "at x tap 1 2", "at 1 tap 1", "at 1 dance", "at 1 press 1 2 -1", "at 1 click",
        "at 1 resize 1e10 100", "at 1 resize 10 10", "at 1 screenshot",
        // trailing junk, CR-only line ends, numbers out of range or not numbers at all
        "at 1 tap 1 2 3", "at 1 back now", "at 1 tap 1 2x", "at 1 tap 1 2\rat 2 back", "at 1e300 back", "at inf back",
        "at nan back", "at -1 back", "at 1 tap 1e30 2", "at 1 press 1 2 nan", "at 1 type a\x01b",
        // a key needs one known name
        "at 1 key", "at 1 key jump", "at 1 key tab tab"}) {
    std::string error;
    EXPECT_FALSE(app.device().LoadScript(std::string("at 0 back\n") + bad + "\n", error)) << bad;
    EXPECT_NE(error.find("line 2"), std::string::npos) << error;
  }
  EXPECT_EQ(app.device().pendingEvents(), 0u);  // a bad script schedules nothing
}

TEST(InputScript, BackgroundAndForegroundPauseTheApp) {
  TestApp app;
  std::string error;
  ASSERT_TRUE(app.device().LoadScript("at 1 background\nat 2 foreground\n", error));
  // 1.5 s lies between the two events; the further second ends at 2.5 s, past the foreground
  // event.
  app.RunSeconds(1.5);
  EXPECT_TRUE(app.app().paused());
  app.RunSeconds(1.0);
  EXPECT_FALSE(app.app().paused());
}

TEST(InputScript, CommentsCrlfAndTextsWithBlanks) {
  std::vector<ScriptedDevice::Event> events;
  std::string error;
  ASSERT_TRUE(
      ScriptedDevice::ParseScript("at 1.5 tap 270 480   # pointer down, up in the next frame\r\n"
                                  "\tat 2 click menu/shop  # press it\r\n"
                                  "at 3 type hello  world \n"
                                  "# at 4 back\n"
                                  "at 4 screenshot out/the shop.png\n"
                                  "at 0 back\n"
                                  "at 5 key shift+tab  # focus backwards",
                                  events, error))
      << error;
  // Seven lines give six events, as the line that is only a comment yields none.
  ASSERT_EQ(events.size(), 6u);
  EXPECT_EQ(events[5].kind, "key");
  EXPECT_EQ(events[5].text, "shift+tab");
  EXPECT_EQ(events[0].kind, "tap");
  EXPECT_FLOAT_EQ(events[0].x, 270);
  EXPECT_EQ(events[1].text, "menu/shop");
  // Blanks inside a text are kept, the one at its end is dropped.
  EXPECT_EQ(events[2].text, "hello  world");
  EXPECT_EQ(events[3].text, "out/the shop.png");
  // ParseScript keeps the order of the lines: the event at 0 s stays fifth although its time is
  // the earliest.
  EXPECT_EQ(events[4].at, 0);
}

// The scripts of a long automated run are read and played in time proportional to their length.
TEST(InputScript, ManyEventsLoadAndPlayInOrder) {
  TestApp app;
  std::string script;
  const int n = 100000;
  // Times alternate between 0 and 0.5, so playing them needs an ordering by time and not just by
  // line.
  for (int i = 0; i < n; ++i) script += "at " + std::to_string(i % 2 == 0 ? 0.0 : 0.5) + " back\n";
  std::string error;
  ASSERT_TRUE(app.device().LoadScript(script, error)) << error;
  EXPECT_EQ(app.device().pendingEvents(), static_cast<size_t>(n));
  app.Step();
  EXPECT_EQ(app.device().pendingEvents(), static_cast<size_t>(n / 2));  // every event at 0 in the first frame
}
