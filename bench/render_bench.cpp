// Renderer benchmarks (run from a release build under Xvfb or with SDL_VIDEODRIVER=offscreen):
//   BM_DemoResidentOverBareWindow  resident memory of the running scene demo over a bare SDL window with a
//                                  GL context and an empty frame loop, same process, same driver
//   BM_DemoFrame                   one frame of the scene demo at 640 x 1138, glFinish included
//   BM_RenderQueue50               culling and sorting of 50 objects (no GL)
//   BM_GlPrepare50                 culling, sorting and every uniform upload of 50 objects, no draws
#include <SDL.h>
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>

#include "app/demo_registry.h"
#include "platform/device/sdl_device.h"
#include "platform/engine/app.h"
#include "platform/engine/frame_clock.h"
#include "platform/engine/game_object.h"
#include "platform/engine/object.h"
#include "platform/engine/scene.h"
#include "platform/engine/screen.h"
#include "platform/engine/transform.h"
#include "platform/render/camera.h"
#include "platform/render/gl_renderer.h"
#include "platform/render/render_backend.h"
#include "platform/render/renderer.h"

namespace {

double ResidentMB() {
  std::ifstream in("/proc/self/status");
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("VmRSS:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
  }
  return 0;
}

struct Window {
  SimulatedFrameClock clock;
  Scene scene;
  App app{scene, clock};
  SdlDevice device{&app};
  bool ok = false;
  Window() {
    if (!std::getenv("DISPLAY")) setenv("SDL_VIDEODRIVER", "offscreen", 0);
    std::string error;
    ok = device.Open({540, 960, "bench", true}, error);
    Screen::SetResolution(640, 1138, false);
    app.AddBackend(&device);
  }
};

class Frame : public AppBackend {
 public:
  Frame(SdlDevice& d, GlRenderer* r) : device_(d), renderer_(r) {}
  void EndFrame() override {
    if (renderer_) {
      renderer_->SetDrawableSize(device_.drawableWidth(), device_.drawableHeight());
      renderer_->Render();
    } else {
      glBindFramebuffer(GL_FRAMEBUFFER, 0);
      glClearColor(0, 0, 0, 1);
      glClear(GL_COLOR_BUFFER_BIT);
    }
    glFinish();
    device_.Present();
  }

 private:
  SdlDevice& device_;
  GlRenderer* renderer_;
};

void BuildDemo() {
  Scene::instance()->Build([] { (*DemoRegistry::Find("scene"))({"standin"}); });
}

void BM_DemoResidentOverBareWindow(benchmark::State& state) {
  double bare = 0, target = 0, demo = 0;
  for (auto _ : state) {
    Window w;
    if (!w.ok) {
      state.SkipWithError("no GL window");
      return;
    }
    Frame empty(w.device, nullptr);
    w.app.AddBackend(&empty);
    for (int i = 0; i < 60; ++i) w.app.Step();
    bare = ResidentMB();
    w.app.RemoveBackend(&empty);
    GlRenderer renderer;
    Frame full(w.device, &renderer);
    w.app.AddBackend(&full);
    for (int i = 0; i < 30; ++i) w.app.Step();
    target = ResidentMB();  // shaders and the off-screen target, nothing to draw yet
    BuildDemo();
    for (int i = 0; i < 150; ++i) w.app.Step();
    demo = ResidentMB();
    w.app.RemoveBackend(&full);
  }
  state.counters["bare_MB"] = bare;
  state.counters["renderer_MB"] = target;
  state.counters["demo_MB"] = demo;
  state.counters["over_bare_MB"] = demo - bare;
  if (demo - bare > 40) state.SkipWithError("the demo takes more than 40 MB over a bare GL window");
}
BENCHMARK(BM_DemoResidentOverBareWindow)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_DemoFrame(benchmark::State& state) {
  Window w;
  if (!w.ok) {
    state.SkipWithError("no GL window");
    return;
  }
  GlRenderer renderer;
  Frame full(w.device, &renderer);
  w.app.AddBackend(&full);
  BuildDemo();
  for (int i = 0; i < 10; ++i) w.app.Step();
  for (auto _ : state) w.app.Step();
  state.counters["draw_calls"] = renderer.stats().drawCalls;
  state.counters["particles"] = renderer.stats().particles;
  w.app.RemoveBackend(&full);
}
BENCHMARK(BM_DemoFrame)->Unit(benchmark::kMillisecond);

// 50 objects: 30 lit meshes, 10 skinned tubes with 8 bones, 10 transparent quads, spread in front.
void Build50() {
  Scene::instance()->Build([] {
    GameObject::Create("Main Camera")->AddComponent<Camera>()->fieldOfView = 60;
    auto lit = std::make_shared<Material>();
    auto glass = std::make_shared<Material>(ShaderKind::Transparent);
    auto cube = Mesh::Cube(0.5f), quad = Mesh::Quad(), tube = Mesh::SkinnedTube(0.1f, 1, 8);
    for (int i = 0; i < 50; ++i) {
      GameObject* go = GameObject::Create("o" + std::to_string(i));
      go->transform().localPosition = {(i % 7) - 3.f, (i / 7) - 3.f, 12.f + (i % 5)};  // all in view
      if (i < 30) {
        auto* r = go->AddComponent<MeshRenderer>();
        r->mesh = cube;
        r->sharedMaterial = lit;
      } else if (i < 40) {
        auto* r = go->AddComponent<SkinnedMeshRenderer>();
        r->SetSharedMesh(tube);
        r->sharedMaterial = lit;
        GameObject* parent = go;
        for (int b = 0; b < 8; ++b) {
          parent = GameObject::Create("b", parent);
          parent->transform().localPosition = {0, b ? 0.125f : 0.f, 0};
          parent->transform().SetLocalEulerAngles({0, 0, 5.f});
          r->bones.push_back(Ref<Transform>(&parent->transform()));
        }
      } else {
        auto* r = go->AddComponent<MeshRenderer>();
        r->mesh = quad;
        r->sharedMaterial = glass;
      }
    }
  });
}

void BM_RenderQueue50(benchmark::State& state) {
  SimulatedFrameClock clock;
  Scene scene;
  App app(scene, clock);
  Build50();
  app.Step();
  RenderQueue q;
  for (auto _ : state) {
    q.Build(*Camera::instance());
    benchmark::DoNotOptimize(q.transparent().data());
  }
  state.counters["drawn"] = static_cast<double>(q.opaque().size() + q.transparent().size());
}
BENCHMARK(BM_RenderQueue50)->Unit(benchmark::kMicrosecond);

void BM_GlPrepare50(benchmark::State& state) {
  Window w;
  if (!w.ok) {
    state.SkipWithError("no GL window");
    return;
  }
  GlRenderer renderer;
  Build50();
  w.app.Step();
  renderer.Render();  // shaders and buffers warm
  glFinish();
  for (auto _ : state) renderer.PrepareOnly();
  glFinish();
}
BENCHMARK(BM_GlPrepare50)->Unit(benchmark::kMicrosecond);

}  // namespace
