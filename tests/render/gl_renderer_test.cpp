// The GL renderer leaves a frame undrawn only when nothing it depends on changed: a real context (X under
// Xvfb, else EGL "offscreen"), a small scene with a textured, a lit and a fogged object and a canvas.
#include "platform/render/gl_renderer.h"

#include <SDL2/SDL.h>
#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/render/camera.h"
#include "platform/render/particle_system.h"
#include "platform/render/render_pass.h"
#include "platform/render/render_settings.h"
#include "platform/render/renderer.h"
#include "platform/ui/ui.h"
#include "support/test_app.h"

// SDL's X11 start-up leaves a D-Bus buffer behind.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libdbus-1.so\n";
}

// LeakSanitizer's check at exit crashed walking a dynamic TLS block of the GL driver's libraries whose recorded
// range is bogus (the tests themselves passed); without tracking dynamic TLS it scans static TLS only.
extern "C" const char* __asan_default_options() {
  return "intercept_tls_get_addr=0";
}

namespace {
// The context stays until the process ends: unloading the driver early makes its allocations look like leaks.
bool MakeContext() {
  static bool ok = [] {
    if (!std::getenv("DISPLAY")) setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("LP_NUM_THREADS", "0", 0);  // no driver threads left running at exit
    if (SDL_Init(SDL_INIT_VIDEO) != 0) return false;
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_Window* w = SDL_CreateWindow("render", 0, 0, 64, 64, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    return w && SDL_GL_CreateContext(w) != nullptr;
  }();
  return ok;
}

// A pass that cannot say what it draws.
struct OpaquePass : RenderPass {
  void Draw(int, int) override {}
};

struct Fixture {
  TestApp app;
  GameObject* quad = nullptr;
  MeshRenderer* floor = nullptr;
  Camera* cam = nullptr;
  Image* panel = nullptr;
  std::shared_ptr<Texture> tex = std::make_shared<Texture>(8, 8, Color(0.2f, 0.6f, 0.9f, 1));
  Fixture() {
    Screen::SetResolution(160, 284, false);
    RenderSettings::Reset();
    RenderSettings::fog = true;
    GameObject* camObj = GameObject::Create("Main Camera");
    cam = camObj->AddComponent<Camera>();
    camObj->transform().localPosition = {0, 0, -5};
    quad = GameObject::Create("Background");
    quad->transform().localPosition = {0, 0, 3};
    auto* r = quad->AddComponent<MeshRenderer>();
    r->mesh = Mesh::Quad(8, 12);
    r->sharedMaterial = std::make_shared<Material>(ShaderKind::Unlit);
    r->sharedMaterial->fog = false;
    r->sharedMaterial->SetMainTexture(tex);
    GameObject* f = GameObject::Create("Floor");
    f->transform().localPosition = {0, -1, 0};
    f->transform().localRotation = QuaternionFromEuler({90, 0, 0});
    floor = f->AddComponent<MeshRenderer>();
    floor->mesh = Mesh::Quad(4, 4);
    floor->sharedMaterial = std::make_shared<Material>(ShaderKind::Lit);
    GameObject* canvas = UiFactory::CreateCanvas("Canvas");
    panel = UiFactory::CreatePanel("panel", canvas, {300, 200}, Color(0, 0.3f, 0.3f, 0.8f), 30);
    app.Step();
  }
};

TEST(GlRenderer, DrawsAgainExactlyWhenSomethingTheFrameShowsChanged) {
  if (!MakeContext()) GTEST_SKIP() << "no GL 3.3 context here";
  Fixture s;
  GlRenderer renderer;
  EXPECT_TRUE(renderer.Render());
  EXPECT_FALSE(renderer.Render()) << "an unchanged frame is left as it is";

  struct Change {
    const char* what;
    std::function<void()> apply;
  };
  const Change changes[] = {
      {"a transform", [&] { s.quad->transform().localPosition.x += 0.01f; }},
      {"a material colour", [&] { s.floor->sharedMaterial->color.g = 0.5f; }},
      {"a texture's pixels",
       [&] {
         s.tex->SetPixel(0, 0, Color::Black());
         s.tex->MarkChanged();
       }},
      {"a mesh",
       [&] {
         s.floor->mesh->vertices[0].x -= 0.1f;
         s.floor->mesh->MarkChanged();
       }},
      {"the lighting model", [&] { s.floor->sharedMaterial->shader = ShaderKind::Unlit; }},
      {"opaque to blended", [&] { s.floor->sharedMaterial->shader = ShaderKind::Transparent; }},
      {"the fog", [&] { RenderSettings::fogColor = Color(0.1f, 0.2f, 0.3f, 1); }},
      {"the fog mode", [&] { RenderSettings::fogMode = FogMode::Linear; }},
      {"the camera", [&] { s.cam->fieldOfView += 1; }},
      {"an object hidden", [&] { s.floor->gameObject()->SetActive(false); }},
      {"an object shown", [&] { s.floor->gameObject()->SetActive(true); }},
      {"a UI colour", [&] { s.panel->color.a = 0.5f; }},
      {"a UI position", [&] { s.panel->rectTransform()->anchoredPosition.y += 1; }},
      {"the window size", [&] { renderer.SetDrawableSize(100, 100); }},
      {"an exposed window", [&] { renderer.Invalidate(); }},
  };
  for (const Change& c : changes) {
    c.apply();
    s.app.Step();
    EXPECT_TRUE(renderer.Render()) << c.what;
    EXPECT_FALSE(renderer.Render()) << c.what << ", then nothing";
  }

  // A running particle system moves every frame; a pass that cannot describe itself is drawn every frame.
  OpaquePass pass;
  RenderPasses::Add(&pass);
  EXPECT_TRUE(renderer.Render());
  EXPECT_TRUE(renderer.Render());
  RenderPasses::Remove(&pass);
  renderer.Render();
  auto* ps = GameObject::Create("Bubbles")->AddComponent<ParticleSystem>();
  ps->settings.rateOverTime = 30;
  ps->settings.startSpeed = {0.5f, 0.5f};
  ps->Play();
  for (int i = 0; i < 5; ++i) {
    s.app.Step();
    EXPECT_TRUE(renderer.Render()) << "particles, frame " << i;
  }
}

// The window's back buffer (the test window is 64 x 64), as the renderer left it.
std::vector<uint8_t> ReadWindow() {
  std::vector<uint8_t> px(64 * 64 * 4);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  glReadBuffer(GL_BACK);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, 64, 64, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
  return px;
}

TEST(GlRenderer, RedrawingOnlyWhatChangedGivesTheSamePixelsAsDrawingEverything) {
  if (!MakeContext()) GTEST_SKIP() << "no GL 3.3 context here";
  Fixture s;
  GameObject* mover = GameObject::Create("Mover");
  auto* r = mover->AddComponent<MeshRenderer>();
  r->mesh = Mesh::Cube(0.8f);
  r->sharedMaterial = std::make_shared<Material>(ShaderKind::Lit, Color(1, 0.5f, 0.2f, 1));
  GlRenderer partial, full;
  full.skipUnchanged = false;  // draws every frame from scratch
  partial.SetDrawableSize(64, 64);
  full.SetDrawableSize(64, 64);
  struct Step {
    const char* what;
    Vector3 at;
  };
  // In front of the background, then level with it and behind it, half out of the picture, and gone.
  const Step steps[] = {{"in front", {0, 0, 0}},       {"in front", {0.2f, 0.1f, 0}}, {"in front", {0.4f, 0.2f, 0}},
                        {"in front", {0.6f, 0.3f, 0}}, {"in front", {0.8f, 0.3f, 0}}, {"in front", {1.f, 0.3f, 0}},
                        {"at the wall", {0, 0, 3}},    {"behind", {0, 0, 3.5f}},      {"in front", {-0.5f, 0, 1}},
                        {"in front", {-0.6f, 0, 1}},   {"at the edge", {-2.2f, 0, 1}},
                        {"behind the camera", {0, 0, -6}}, {"in front", {0.3f, -0.4f, 0}}};
  int partly = 0;
  for (const Step& st : steps) {
    mover->transform().localPosition = st.at;
    mover->transform().localRotation = QuaternionFromEuler({st.at.x * 40, st.at.y * 70, 0});
    s.app.Step();
    ASSERT_TRUE(partial.Render()) << st.what;
    partly += partial.stats().redrawnPixels < 160 * 284;
    const std::vector<uint8_t> partialWindow = ReadWindow();
    full.Render();
    int w1 = 0, h1 = 0, w2 = 0, h2 = 0;
    EXPECT_TRUE(partial.ReadFrame(w1, h1) == full.ReadFrame(w2, h2)) << st.what << " at z " << st.at.z;
    EXPECT_TRUE(partialWindow == ReadWindow()) << "the window, " << st.what << " at z " << st.at.z;
    // After its first swap the partial renderer may keep the picture in the back buffer itself and copy
    // out only what changed (where the window system allows): the frames after that are checked too.
    if (!partial.Present()) SDL_GL_SwapWindow(SDL_GL_GetCurrentWindow());
  }
  EXPECT_GE(partly, 8) << "while only the cube moves, only its old and new places are drawn again";
}

TEST(GlRenderer, SkippingOffDrawsEveryFrame) {
  if (!MakeContext()) GTEST_SKIP() << "no GL 3.3 context here";
  Fixture s;
  GlRenderer renderer;
  renderer.skipUnchanged = false;
  EXPECT_TRUE(renderer.Render());
  EXPECT_TRUE(renderer.Render());
}
}  // namespace
