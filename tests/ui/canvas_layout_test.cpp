#include <gtest/gtest.h>

#include "ui_test_support.h"

namespace {
// An element pinned to the top-right corner: its centre must land the same canvas distance from the
// corner whatever the screen, and the canvas must span the reference size along the fitted axis.
struct ScaleCase {
  const char* name;
  int nativeW, nativeH;
  Vector2 reference;
  CanvasScaler::Fit fit;
  float unitsW, unitsH;  // the canvas size expected, in canvas units
};

void PrintTo(const ScaleCase& c, std::ostream* os) { *os << c.name; }

class CanvasScaleTest : public ::testing::TestWithParam<ScaleCase> {};

TEST_P(CanvasScaleTest, FitsReferenceAndKeepsAnchoredOffsets) {
  const ScaleCase& c = GetParam();
  UiScene ui(c.nativeW, c.nativeH);
  // Frames render with the short side at 640 pixels, whatever the display.
  const int shortSide = std::min(c.nativeW, c.nativeH);
  const float k = 640.f / shortSide;
  Screen::SetResolution(static_cast<int>(std::lround(c.nativeW * k)), static_cast<int>(std::lround(c.nativeH * k)),
                        false, 30);
  auto* scaler = ui.canvasObject->GetComponent<CanvasScaler>();
  scaler->referenceResolution = c.reference;
  scaler->fit = c.fit;

  GameObject* corner = GameObject::CreateUI("corner", ui.canvasObject);
  RectTransform* rt = corner->rectTransform();
  rt->anchorMin = rt->anchorMax = rt->pivot = {1, 1};
  rt->anchoredPosition = {-40, -60};
  rt->sizeDelta = {200, 100};
  GameObject* stretched = GameObject::CreateUI("bar", ui.canvasObject);
  RectTransform* bar = stretched->rectTransform();
  bar->anchorMin = {0, 0};
  bar->anchorMax = {1, 0};
  bar->pivot = {0.5f, 0};
  bar->sizeDelta = {-100, 140};
  bar->anchoredPosition = {0, 30};
  ui.canvas->Layout();

  const float nativePerUnit = c.fit == CanvasScaler::Fit::Width ? c.nativeW / c.reference.x : c.nativeH / c.reference.y;
  EXPECT_NEAR(scaler->canvasScale(), nativePerUnit, 1e-5);
  const Vector2 size = ui.canvas->size();
  // Render sizes are whole pixels, so the canvas may be off by half a pixel's worth of units.
  const float slack = 0.5f / ui.canvas->scaleFactor() + 1e-3f;
  EXPECT_NEAR(size.x, c.unitsW, slack);
  EXPECT_NEAR(size.y, c.unitsH, slack);

  const Vector2 centre = rt->canvasCenter();
  EXPECT_NEAR(centre.x, size.x - 40 - 100, 1e-3);
  EXPECT_NEAR(centre.y, size.y - 60 - 50, 1e-3);
  Vector2 px;
  ASSERT_TRUE(EventSystem::ScreenPoint(*corner, px));
  EXPECT_NEAR(px.x, Screen::width() - 140 * ui.canvas->scaleFactor(), 0.01f);
  EXPECT_NEAR(px.y, Screen::height() - 110 * ui.canvas->scaleFactor(), 0.01f);
  // A bottom bar stretched across the width, 50 units in from each side.
  EXPECT_NEAR(bar->rect().width, size.x - 100, 1e-3);
  EXPECT_NEAR(bar->canvasCenter().y, 30 + 70, 1e-3);
}

INSTANTIATE_TEST_SUITE_P(
    FourOrientationCases, CanvasScaleTest,
    ::testing::Values(
        // portrait at exactly 9:16 and taller: by width
        ScaleCase{"Portrait916", 1080, 1920, {1080, 1920}, CanvasScaler::Fit::Width, 1080, 1920},
        ScaleCase{"PortraitTall", 1080, 2400, {1080, 1920}, CanvasScaler::Fit::Width, 1080, 2400},
        // portrait wider than 9:16 (a tablet): by height
        ScaleCase{"PortraitWide", 1536, 2048, {1080, 1920}, CanvasScaler::Fit::Height, 1440, 1920},
        // landscape at exactly 16:9 and wider: by height
        ScaleCase{"Landscape169", 1920, 1080, {1920, 1080}, CanvasScaler::Fit::Height, 1920, 1080},
        ScaleCase{"LandscapeWide", 2400, 1080, {1920, 1080}, CanvasScaler::Fit::Height, 2400, 1080},
        // landscape narrower than 16:9: by width
        ScaleCase{"LandscapeNarrow", 2048, 1536, {1920, 1080}, CanvasScaler::Fit::Width, 1920, 1440}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CanvasLayout, NestedPivotRotationScaleAndOffsets) {
  UiScene ui;
  GameObject* panel = GameObject::CreateUI("panel", ui.canvasObject);
  RectTransform* p = panel->rectTransform();
  p->sizeDelta = {400, 200};
  p->anchoredPosition = {100, 0};
  p->localScale = {0.5f, 0.5f, 1};
  GameObject* child = GameObject::CreateUI("child", panel);
  RectTransform* c = child->rectTransform();
  c->Stretch();
  c->SetOffsetMin({10, 20});
  c->SetOffsetMax({-30, -40});
  ui.canvas->Layout();
  EXPECT_FLOAT_EQ(c->rect().width, 360);
  EXPECT_FLOAT_EQ(c->rect().height, 140);
  // The child's centre sits (−10, −10) from the panel's centre, halved by the panel's scale.
  const Vector2 mid{540 + 100, 960};
  EXPECT_NEAR(c->canvasCenter().x, mid.x - 5, 1e-3);
  EXPECT_NEAR(c->canvasCenter().y, mid.y - 5, 1e-3);

  p->SetLocalEulerAngles({0, 0, 90});
  p->localScale = {1, 1, 1};
  ui.canvas->Layout();
  // Rotated a quarter turn: the child's offset (−10, −10) turns to (10, −10).
  EXPECT_NEAR(c->canvasCenter().x, mid.x + 10, 1e-3);
  EXPECT_NEAR(c->canvasCenter().y, mid.y - 10, 1e-3);
  EXPECT_EQ(GameObject::Find("Canvas/panel/child"), child);
}
}  // namespace
