#include <gtest/gtest.h>

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

#include <filesystem>

#include "platform/engine/application.h"
#include "platform/engine/game_object.h"
#include "ui_test_support.h"

namespace {
float Alpha(const UiVertex& v) {
  return v.rgba[3] / 255.f;
}

TEST(DrawList, RoundedPanelsTextAndGroups) {
  UiScene ui;
  Screen::SetResolution(640, 1138, false, 30);
  const float k = ui.canvas->scaleFactor();
  Image* panel = UiFactory::CreatePanel("panel", ui.canvasObject, {600, 300}, Color(0, 0.2f, 0.2f, 0.8f), 500);
  auto* outer = panel->gameObject()->AddComponent<CanvasGroup>();
  outer->alpha = 0.5f;
  GameObject* inner = GameObject::CreateUI("inner", panel->gameObject());
  inner->AddComponent<CanvasGroup>()->alpha = 0.5f;
  UiFactory::CreateText("label", inner, "Gold 金", 40, {500, 100});
  UiDrawList list;
  ui.canvas->BuildDrawList(list);
  ASSERT_GE(list.quadCount(), 1u + 5u);
  // One batch per shader variant in drawing order: the panel, then the glyphs over it.
  ASSERT_EQ(list.batches().size(), 2u);
  EXPECT_EQ(list.batches()[0].shade, UiShade::RoundRect);
  EXPECT_EQ(list.batches()[0].indexCount, 6u);
  EXPECT_EQ(list.batches()[1].shade, UiShade::Glyph);
  EXPECT_FALSE(list.batches()[0].clipped || list.batches()[1].clipped) << "no mask above them";
  const UiVertex& p = list.vertices()[0];
  EXPECT_EQ(p.shade, static_cast<float>(UiShade::RoundRect));
  EXPECT_NEAR(p.hw, 300 * k, 1e-3);
  EXPECT_NEAR(p.hh, 150 * k, 1e-3);
  EXPECT_NEAR(p.radius, 150 * k, 1e-3);  // clamped to half the short side: a pill
  EXPECT_NEAR(Alpha(p), 0.8f * 0.5f, 0.01f);
  // Group alphas multiply down the tree.
  const UiVertex& g = list.vertices()[4];
  EXPECT_EQ(g.shade, static_cast<float>(UiShade::Glyph));
  EXPECT_NEAR(Alpha(g), 0.25f, 0.01f);
  // A group at alpha 0 draws nothing at all.
  outer->alpha = 0;
  ui.canvas->BuildDrawList(list);
  EXPECT_EQ(list.quadCount(), 0u);
}

TEST(DrawList, MaskClipsChildrenToItsPixels) {
  UiScene ui;
  ScrollRect* scroll = UiFactory::CreateScrollView("Scroll View", ui.canvasObject, {800, 400});
  Image* row = UiFactory::CreatePanel("row", UiFactory::ContentOf(scroll), {0, 1000}, Color::White());
  row->rectTransform()->sizeDelta.y = 1000;
  UiDrawList list;
  // A square in the middle of the viewport: no mask edge comes near it, so it skips the clip.
  UiFactory::CreatePanel("inside", UiFactory::ContentOf(scroll)->parent(), {100, 100}, Color::White());
  ui.canvas->BuildDrawList(list);
  ASSERT_EQ(list.quadCount(), 2u);  // the viewport's own graphic is hidden by its mask
  ASSERT_EQ(list.batches().size(), 2u);
  EXPECT_TRUE(list.batches()[0].clipped);
  EXPECT_FALSE(list.batches()[1].clipped);
  const UiVertex& v = list.vertices()[0];
  const float k = ui.canvas->scaleFactor();
  const Vector2 c = ui.canvas->CanvasToScreen(ui.canvas->size() * 0.5f);
  EXPECT_NEAR(v.clip[0], c.x - 400 * k, 1e-2);
  EXPECT_NEAR(v.clip[1], c.y - 200 * k, 1e-2);
  EXPECT_NEAR(v.clip[2], c.x + 400 * k, 1e-2);
  EXPECT_NEAR(v.clip[3], c.y + 200 * k, 1e-2);
}

TEST(Sprite, LoadsPackagedPicturesAndSlicesThem) {
  UiScene ui;
  const std::string res = ui.app.dataDir() + "/res";
  std::filesystem::create_directories(res + "/ui");
  Application::SetResourcesPath(res);
  std::vector<uint8_t> rgba(32 * 16 * 4, 255);
  ASSERT_TRUE(stbi_write_png((res + "/ui/button.png").c_str(), 32, 16, 4, rgba.data(), 32 * 4));

  EXPECT_EQ(Sprite::Load("ui/missing.png"), nullptr);
  EXPECT_TRUE(ui.app.Logged("cannot read the picture"));
  EXPECT_EQ(Sprite::Load("../res/ui/button.png"), nullptr);  // stays inside the resources
  Sprite* s = Sprite::Load("ui/button.png");
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(Sprite::Load("ui/button.png"), s);
  EXPECT_EQ(s->width(), 32);
  EXPECT_EQ(s->height(), 16);
  EXPECT_EQ(s->pixels(), rgba);
  // Once uploaded a packaged picture frees its pixels and reads them again from the file when asked.
  s->ReleasePixels();
  EXPECT_EQ(s->pixels(), rgba);

  Image* img = UiFactory::CreatePanel("button", ui.canvasObject, {0, 0}, Color::White());
  img->sprite = s;
  img->SetNativeSize();
  EXPECT_EQ(img->rectTransform()->sizeDelta, Vector2(32, 16));
  img->rectTransform()->sizeDelta = {300, 100};
  img->type = Image::Type::Sliced;
  s->border = {8, 4, 8, 4};
  UiDrawList list;
  ui.canvas->BuildDrawList(list);
  EXPECT_EQ(list.quadCount(), 9u);
  ASSERT_EQ(list.batches().size(), 1u);
  EXPECT_EQ(list.batches()[0].sprite, s);
  // A second picture breaks the batch, and so does a plain panel after it (another shader variant).
  Sprite* other = Sprite::Create("dot", 1, 1, {255, 0, 0, 255});
  other->ReleasePixels();  // made in memory: nothing to read them again from
  EXPECT_EQ(other->pixels(), (std::vector<uint8_t>{255, 0, 0, 255}));
  Image* dot = UiFactory::CreatePanel("dot", ui.canvasObject, {10, 10}, Color::White());
  dot->sprite = other;
  UiFactory::CreatePanel("plain", ui.canvasObject, {10, 10}, Color::White(), 4);
  ui.canvas->BuildDrawList(list);
  ASSERT_EQ(list.batches().size(), 3u);
  EXPECT_EQ(list.batches()[1].sprite, other);
  EXPECT_EQ(list.batches()[1].indexCount, 6u);
  EXPECT_EQ(list.batches()[2].sprite, nullptr);
  EXPECT_EQ(list.batches()[2].shade, UiShade::RoundRect);
}
}  // namespace
