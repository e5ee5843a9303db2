// The layout for the screen's shape: canvas fit, the tank's bounds, floor and food line, margins, the menu,
// the clock, and the rotation event.
#include <gtest/gtest.h>

#include "core/game_event.h"
#include "screens/main_screen_fixture.h"
#include "screens/menu.h"

namespace {
// Gives the controller two bare objects as tank bound and floor, so a test can read back the scale
// and position the layout writes to them.
class LayoutTest : public MainScreenFixture {
 protected:
  // Runs inside the base SetUp, before the scene is built: the objects can be made here, but there
  // is no manager yet to hand them to.
  void Prepare() override {
    ReturningPlayer();
    box = GameObject::Create("levelBound");
    floorObject = GameObject::Create("floor");
  }
  // The base SetUp has already stepped through the start-up frames, so these two objects get their
  // layout from a later Resize.
  void SetUp() override {
    MainScreenFixture::SetUp();
    manager->levelBound = box;
    manager->floor = floorObject;
  }
  // A window of w × h rendered at its own size, so the rows' numbers are the screen's.
  void Resize(int w, int h, ScreenOrientation o) {
    app.device().SetWindowSize(w, h);
    // Without this the frame would not have the window's size: the fixture's 540 × 960 window
    // renders at 640 × 1138.
    Screen::SetResolution(w, h, false, 30);
    Screen::SetOrientation(o);
    app.Step(3);  // noticed in one frame step, laid out in the next
  }
  GameObject* box = nullptr;
  GameObject* floorObject = nullptr;
};
}  // namespace

TEST_F(LayoutTest, RendersWithTheShortSideAt640Pixels) {
  EXPECT_EQ(Screen::width(), 640);
  EXPECT_EQ(Screen::height(), 1138);  // 960 × 640 / 540 = 1137.8
  EXPECT_EQ(Screen::requestedRefreshRate(), 30);
}

// All rows run on one manager, so each also checks the change from the shape before it. The square
// comes after a portrait row: a layout that merely kept its last orientation when lying flat would
// fail there.
TEST_F(LayoutTest, RowsForEveryShapeOfScreen) {
  struct Row {
    int w, h;
    ScreenOrientation o;
    Vector2 reference;
    // Follows from the screen's shape against the reference: 1024 / 768 = 1.33 is narrower than
    // 1920 / 1080 = 1.78, so the width limits; 1536 / 2048 = 0.75 is wider than 1080 / 1920 =
    // 0.56, so the height does.
    CanvasScaler::Fit fit;
    Vector3 bound;
    // In the portrait rows foodY is -0.73125 × h / w, so 1080 × 2400 gives -1.625; in landscape it
    // stays at -0.73125. The floor line lies above it by 0.55 in portrait and 0.3 in landscape.
    float foodY, floorY;
  };
  const Row rows[] = {
      {1080,
       1920,
       ScreenOrientation::Portrait,
       {1080, 1920},
       CanvasScaler::Fit::Width,
       {1, 1.75f, 1},
       -1.3001f,
       -0.7501f},
      {1920,
       1080,
       ScreenOrientation::LandscapeLeft,
       {1920, 1080},
       CanvasScaler::Fit::Height,
       {1.75f, 0.6f, 1},
       -0.73125f,
       -0.43125f},
      {1024,
       768,
       ScreenOrientation::LandscapeRight,
       {1920, 1080},
       CanvasScaler::Fit::Width,
       {1.4f, 0.6f, 1},
       -0.73125f,
       -0.43125f},
      {1080,
       2400,
       ScreenOrientation::Portrait,
       {1080, 1920},
       CanvasScaler::Fit::Width,
       {1, 1.75f, 1},
       -1.6251f,
       -1.0751f},
      {1536,
       2048,
       ScreenOrientation::Portrait,
       {1080, 1920},
       CanvasScaler::Fit::Height,
       {1, 1.2f, 1},
       -0.975f,
       -0.425f},
      // Lying flat: the screen's shape decides; a square is landscape.
      {800,
       800,
       ScreenOrientation::FaceUp,
       {1920, 1080},
       CanvasScaler::Fit::Width,
       {1.4f, 0.6f, 1},
       -0.73125f,
       -0.43125f},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(std::to_string(r.w) + "x" + std::to_string(r.h));
    Resize(r.w, r.h, r.o);
    EXPECT_EQ(manager->cs->referenceResolution, r.reference);
    EXPECT_EQ(manager->cs->fit, r.fit);
    EXPECT_NEAR(glm::length(box->transform().localScale - r.bound), 0, 1e-5);
    EXPECT_NEAR(UIManager::foodDisappearY, r.foodY, 2e-4);
    EXPECT_NEAR(UIManager::floorY, r.floorY, 2e-4);
    // No substrate: the floor lies lower by 0.64 in portrait, 0.32 in landscape.
    EXPECT_NEAR(floorObject->transform().position().y, r.floorY + (UIManager::isPortrait ? -0.64f : -0.32f), 2e-4);
  }
}

TEST_F(LayoutTest, MenuIsARowInPortraitAndAColumnInLandscape) {
  Menu* menu = manager->menuObject->GetComponent<Menu>();
  EXPECT_EQ(menu->cleanup->anchoredPosition, Vector2(-380, 0));
  EXPECT_EQ(menu->clock->anchoredPosition, Vector2(380, 0));
  EXPECT_EQ(manager->menuRT->anchoredPosition, Vector2(0, 140));
  Resize(1920, 1080, ScreenOrientation::LandscapeLeft);
  EXPECT_EQ(menu->cleanup->anchoredPosition, Vector2(-150, 435));
  EXPECT_EQ(menu->clock->anchoredPosition, Vector2(-150, 0));
  EXPECT_EQ(manager->menuRT->anchorMin, Vector2(1, 0));
  // The network notice lifts the bar by 130.
  manager->netErrorRT->gameObject()->SetActive(true);
  // No resize follows the notice, so the menu is laid out again by hand.
  menu->OnScreenRotation();
  EXPECT_EQ(manager->menuRT->anchoredPosition, Vector2(0, 270));
  EXPECT_EQ(manager->promptText->rectTransform()->anchoredPosition, Vector2(0, -60));
}

TEST_F(LayoutTest, SafeAreaBecomesMarginsInCanvasUnits) {
  // 1080 × 2400 native, fitted by width: one canvas unit is one native pixel.
  Screen::SetNativeSafeArea({30, 60, 1080 - 30 - 40, 2400 - 60 - 120});
  // The safe area is set first, so that this layout reads it. Its y counts from the bottom: 60 is
  // left below, and 2400 - 60 - 2220 = 120 above.
  Resize(1080, 2400, ScreenOrientation::Portrait);
  EXPECT_NEAR(UIManager::leftMargin, 30, 0.1);
  EXPECT_NEAR(UIManager::rightMargin, 40, 0.1);
  EXPECT_NEAR(UIManager::topMargin, 120, 0.1);
  EXPECT_NEAR(UIManager::bottomMargin, 60, 0.1);
  EXPECT_NEAR(manager->statusRT->anchoredPosition.y, -120, 0.1);
  EXPECT_NEAR(manager->statusRT->offsetMin().x, 30, 0.1);
  // The bar's usual 140 plus the bottom margin of 60.
  EXPECT_NEAR(manager->menuRT->anchoredPosition.y, 200, 0.1);
  Click("menu/clock");
  app.Step(2);
  EXPECT_NEAR(Find("clock/ClockText")->rectTransform()->anchoredPosition.y, -353, 0.1);
}

TEST_F(LayoutTest, RotationEventCallsSubscribersInOrderUntilTheyLeave) {
  std::vector<int> calls;
  const int a = UIManager::OnScreenRotation.Add([&] { calls.push_back(1); });
  UIManager::OnScreenRotation.Add([&] { calls.push_back(2); });
  Resize(1920, 1080, ScreenOrientation::LandscapeLeft);
  EXPECT_EQ(calls, (std::vector<int>{1, 2}));
  // Add returns the id that Remove takes; the second subscriber must go on being called after the
  // first has left.
  UIManager::OnScreenRotation.Remove(a);
  calls.clear();
  Resize(1080, 1920, ScreenOrientation::Portrait);
  EXPECT_EQ(calls, (std::vector<int>{2}));
}

TEST_F(LayoutTest, ASubscriptionEndsWithItsHandle) {
  std::vector<int> calls;
  // Declared after `calls`, so it is destroyed before the vector its callback writes to.
  Subscription kept;
  {
    Subscription first = UIManager::OnScreenRotation.Subscribe([&] { calls.push_back(1); });
    Subscription second = UIManager::OnScreenRotation.Subscribe([&] { calls.push_back(2); });
    kept = std::move(second);  // moved out of the scope: stays subscribed
    Resize(1920, 1080, ScreenOrientation::LandscapeLeft);
    EXPECT_EQ(calls, (std::vector<int>{1, 2}));
  }
  calls.clear();
  Resize(1080, 1920, ScreenOrientation::Portrait);
  // The end of the scope destroyed `first` and with it subscriber 1; `second` was destroyed there
  // too, but its subscription had already passed to `kept`.
  EXPECT_EQ(calls, (std::vector<int>{2}));
  kept.End();
  calls.clear();
  Resize(1920, 1080, ScreenOrientation::LandscapeLeft);
  EXPECT_TRUE(calls.empty());
}

// With a size of 0 × 0 there is no shape to choose a layout by and no scale to divide by, so the
// landscape values must stay as they were.
TEST_F(LayoutTest, AScreenWithoutSizeKeepsTheLastLayout) {
  Resize(1920, 1080, ScreenOrientation::LandscapeLeft);
  Screen::SetNative(0, 0);
  app.Step(3);
  EXPECT_FALSE(UIManager::isPortrait);
  EXPECT_NEAR(UIManager::floorY, -0.43125f, 1e-5);
  EXPECT_EQ(manager->cs->referenceResolution, Vector2(1920, 1080));
  // A margin divided by a zero scale would be infinite or NaN.
  EXPECT_TRUE(std::isfinite(UIManager::leftMargin));
}

TEST_F(LayoutTest, LandscapeMenuStaysInsideTheScreen) {
  Resize(1138, 640, ScreenOrientation::LandscapeLeft);
  app.Step(2);
  Menu* menu = manager->menuObject->GetComponent<Menu>();
  const Canvas* c = canvas->GetComponent<Canvas>();
  for (RectTransform* b : {menu->cleanup.Get(), menu->clock.Get()}) {
    // Measured against the canvas's own width, not the reference's 1920: 1138 × 640 fitted by
    // height is 1138 × 1080 / 640 = 1920.4 units wide.
    const Vector2 centre = b->canvasCenter();
    EXPECT_NEAR(centre.x, c->size().x - 150, 1) << b->gameObject()->name();
    EXPECT_LE(centre.x + b->rect().width / 2, c->size().x) << b->gameObject()->name();
  }
}

namespace {
class TabletTest : public LayoutTest {
 protected:
  void Prepare() override {
    LayoutTest::Prepare();
    // Set before the scene is built, so the start-up frames already run as on a tablet.
    app.device().SetTablet(true);
  }
};
}  // namespace

TEST_F(TabletTest, RendersWithTheShortSideAt960Pixels) {
  EXPECT_EQ(Screen::width(), 960);
  EXPECT_EQ(Screen::height(), 1707);  // 960 × 960 / 540 = 1706.7
}
