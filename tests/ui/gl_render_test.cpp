// Drawing through the real GL pass: an off-screen SDL context (X under Xvfb, else EGL "offscreen"), the
// canvas's render pass into a framebuffer, then pixels and OCR of what came out.
#include <epoxy/gl.h>
#include <gtest/gtest.h>

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include "platform/engine/application.h"
#include "platform/engine/game_object.h"
#include "platform/render/render_pass.h"
#include "platform/ui/ui_gl_renderer.h"
#include "support/gl_context.h"
#include "ui_test_support.h"

namespace {
struct GlTarget {
  bool ready = false;
  GLuint fbo = 0, color = 0;
  int w, h;
  GlTarget(int width, int height) : w(width), h(height) {
    if (!MakeGlContext(64, 64)) return;  // drawn into its own framebuffer: the window's size does not matter
    ready = true;
    glGenFramebuffers(1, &fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glGenTextures(1, &color);
    glBindTexture(GL_TEXTURE_2D, color);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, color, 0);
  }
  bool ok() const { return ready && glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE; }
  // Rows from the top, RGBA.
  std::vector<uint8_t> Render(int width, int height) {
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glViewport(0, 0, width, height);
    glClearColor(0.7f, 0.9f, 1.f, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    for (RenderPass* p : RenderPasses::all()) p->Draw(width, height);
    const size_t stride = static_cast<size_t>(width) * 4;
    std::vector<uint8_t> px(stride * height), flipped(px.size());
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
    for (int y = 0; y < height; ++y) std::copy_n(&px[(height - 1 - y) * stride], stride, &flipped[y * stride]);
    return flipped;
  }
};

// One GL context for the whole binary: the UI renderer keeps its GL objects for the run, so a second
// context would make them invalid when the tests run in one process.
GlTarget& SharedGl() {
  static GlTarget& gl = *new GlTarget(1280, 2276);  // big enough for every size drawn here
  return gl;
}

std::string Ocr(const std::string& png, const char* lang) {
  const std::string cmd = "tesseract '" + png + "' - -l " + lang + " 2>/dev/null";
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(cmd.c_str(), "r"), pclose);
  std::string out;
  char buf[512];
  while (pipe && fgets(buf, sizeof buf, pipe.get())) out += buf;
  return out;
}

class GlRenderTest : public ::testing::TestWithParam<int> {};

TEST_P(GlRenderTest, PanelEdgesAreCleanAndTextReads) {
  const int scale = GetParam();  // 1: 640 × 1138, 2: 1280 × 2276
  const int w = 640 * scale, h = 1138 * scale;
  UiScene ui(w, h);
  GlTarget& gl = SharedGl();
  if (!gl.ok()) GTEST_SKIP() << "no GL 3.3 context here";
  Image* panel = UiFactory::CreatePanel("Panel", ui.canvasObject, {1000, 1000}, Color::FromHex(0x0b3d42), 80);
  Text* en = UiFactory::CreateText("English", panel->gameObject(),
                                   "<color=#aacccc>Cleanness</color> 87<color=#aacccc><size=60>%</size></color>", 80,
                                   {900, 120});
  en->rectTransform()->anchoredPosition = {0, 200};
  Text* ja = UiFactory::CreateText("Japanese", panel->gameObject(), "<color=#aacccc>清潔</color> 87%", 80, {900, 120});
  ja->rectTransform()->anchoredPosition = {0, -200};
  ui.app.Step();
  const std::vector<uint8_t> px = gl.Render(w, h);

  // The panel's top edge runs along one row; on a row through the rounded corner the change from the
  // background to the panel takes at most two partly covered pixels.
  const float k = ui.canvas->scaleFactor();
  const int left = static_cast<int>((ui.canvas->size().x / 2 - 500) * k);
  const int top = static_cast<int>((ui.canvas->size().y / 2 - 500) * k);
  const int row = top + static_cast<int>(20 * k);
  auto red = [&](int x, int y) { return static_cast<int>(px[(static_cast<size_t>(y) * w + x) * 4]); };
  const int bg = red(left - 5, row), fill = red(left + static_cast<int>(200 * k), row);
  ASSERT_GT(bg - fill, 100);
  int partial = 0, transitions = 0;
  for (int x = left - 4; x < left + static_cast<int>(80 * k); ++x) {
    const int v = red(x, row);
    partial += v < bg - 8 && v > fill + 8;
    transitions += (red(x, row) < (bg + fill) / 2) != (red(x + 1, row) < (bg + fill) / 2);
  }
  EXPECT_EQ(transitions, 1);
  EXPECT_GE(partial, 1);  // anti-aliased, not a stair
  EXPECT_LE(partial, 3);

  if (std::system("command -v tesseract >/dev/null 2>&1") != 0) GTEST_SKIP() << "tesseract is not installed";
  const std::string png = ui.app.dataDir() + "/ui.png";
  ASSERT_TRUE(stbi_write_png(png.c_str(), w, h, 4, px.data(), w * 4));
  EXPECT_NE(Ocr(png, "eng").find("Cleanness 87%"), std::string::npos) << Ocr(png, "eng");
  EXPECT_NE(Ocr(png, "jpn").find("清潔"), std::string::npos) << Ocr(png, "jpn");
}

INSTANTIATE_TEST_SUITE_P(RenderSizes, GlRenderTest, ::testing::Values(1, 2),
                         [](const auto& info) { return "Times" + std::to_string(info.param); });
}  // namespace

namespace {
// A white size × size picture in the test's own resource folder, which becomes the one pictures load from.
bool WriteWhitePicture(UiScene& ui, const std::string& name, int size) {
  const std::vector<uint8_t> white(static_cast<size_t>(size) * size * 4, 255);
  const std::string res = ui.app.dataDir() + "/res";
  std::filesystem::create_directories(res);
  Application::SetResourcesPath(res);
  return stbi_write_png((res + "/" + name).c_str(), size, size, 4, white.data(), size * 4) != 0;
}

TEST(GlRender, SpritesDrawAndMasksClip) {
  UiScene ui(640, 1138);
  GlTarget& gl = SharedGl();
  if (!gl.ok()) GTEST_SKIP() << "no GL 3.3 context here";
  // A picture drawn smaller than its pixels (sampled from its mipmaps), tinted by the image colour.
  ASSERT_TRUE(WriteWhitePicture(ui, "white.png", 128));
  Image* icon = UiFactory::CreatePanel("icon", ui.canvasObject, {60, 70}, Color(1, 0, 0, 1));
  icon->sprite = Sprite::Load("white.png");
  icon->preserveAspect = true;
  icon->rectTransform()->anchoredPosition = {-300, 300};
  // A masked panel whose child sticks out on both sides.
  Image* box = UiFactory::CreatePanel("box", ui.canvasObject, {400, 400}, Color(0, 1, 0, 1));
  box->gameObject()->AddComponent<Mask>();
  UiFactory::CreatePanel("child", box->gameObject(), {800, 100}, Color(0, 0, 1, 1));
  ui.app.Step();
  const std::vector<uint8_t> px = gl.Render(640, 1138);
  auto at = [&](float cx, float cy) {  // canvas units from the centre, y up
    const Vector2 p = ui.canvas->CanvasToScreen(ui.canvas->size() * 0.5f + Vector2(cx, cy));
    const size_t i = (static_cast<size_t>(1138 - 1 - static_cast<int>(p.y)) * 640 + static_cast<int>(p.x)) * 4;
    return std::array<int, 3>{px[i], px[i + 1], px[i + 2]};
  };
  EXPECT_EQ(at(-300, 300), (std::array<int, 3>{255, 0, 0}));
  EXPECT_EQ(at(0, 150), (std::array<int, 3>{0, 255, 0}));
  EXPECT_EQ(at(150, 0), (std::array<int, 3>{0, 0, 255}));
  EXPECT_EQ(at(300, 0), (std::array<int, 3>{178, 230, 255}));  // clipped: the background shows
}

TEST(GlRender, APictureNoScreenDrawsLosesItsGlCopyAndComesBackWhenShown) {
  UiScene ui(320, 569);
  GlTarget& gl = SharedGl();
  if (!gl.ok()) GTEST_SKIP() << "no GL 3.3 context here";
  const std::vector<uint8_t> white(16 * 16 * 4, 255);
  ASSERT_TRUE(WriteWhitePicture(ui, "closed.png", 16));
  Image* shown = UiFactory::CreatePanel("shown", ui.canvasObject, {60, 60}, Color(0, 0, 1, 1));
  shown->sprite = Sprite::Create("open", 16, 16, white);
  shown->rectTransform()->anchoredPosition = {200, 0};
  Image* closed = UiFactory::CreatePanel("closed", ui.canvasObject, {60, 60}, Color(1, 0, 0, 1));
  closed->sprite = Sprite::Load("closed.png");
  closed->rectTransform()->anchoredPosition = {-200, 0};
  ui.app.Step();
  gl.Render(320, 569);
  EXPECT_TRUE(UiGlRenderer::Get().HasCopyOf(closed->sprite));
  closed->gameObject()->SetActive(false);
  for (int i = 0; i < 450; ++i) {  // checked every 150 drawn frames, freed after 300 undrawn
    ui.app.Step();
    gl.Render(320, 569);
  }
  EXPECT_FALSE(UiGlRenderer::Get().HasCopyOf(closed->sprite)) << "the hidden picture's copy is freed";
  EXPECT_TRUE(UiGlRenderer::Get().HasCopyOf(shown->sprite));
  closed->gameObject()->SetActive(true);
  ui.app.Step();
  const std::vector<uint8_t> px = gl.Render(320, 569);
  EXPECT_TRUE(UiGlRenderer::Get().HasCopyOf(closed->sprite));
  const Vector2 p = ui.canvas->CanvasToScreen(ui.canvas->size() * 0.5f + Vector2(-200, 0));
  const size_t i = (static_cast<size_t>(569 - 1 - static_cast<int>(p.y)) * 320 + static_cast<int>(p.x)) * 4;
  EXPECT_EQ((std::array<int, 3>{px[i], px[i + 1], px[i + 2]}), (std::array<int, 3>{255, 0, 0}))
      << "read from its file again";
}
}  // namespace
