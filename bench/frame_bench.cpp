// Frame cost of the game's real scenes next to a bare baseline written here, in one run, one window, one
// driver (scripts/bench runs it under Xvfb with one rasteriser thread and with the driver's threads).
//
//   BM_BareClear     clear + blit + swap, nothing drawn
//   BM_BareQuad      the baseline: one textured full-screen quad into the 640 x 1138 target, the same linear
//                    blit to the 540 x 960 window, swap
//   BM_Game          the game window (the empty dressed tank); /animating draws every frame as it would
//                    while anything moves, /still lets unchanged frames go undrawn
//   BM_Demo/NAME     the capability demos (scene, tank with its six default kinds, tank 7 3 3 2, the 31 fish,
//                    the UI toolkit over a tank)
//
// Counters: cpu_ms is the process's CPU (user + system, every driver thread) per frame; x_bare is that over
// BM_BareQuad's figure of the same run; fps is what the frame rate would be at most (30 is the target);
// drawn is the share of frames that were rendered and swapped; redrawn the share of the target's pixels
// drawn again per frame (only what changed is).
#include <SDL.h>
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>
#include <sys/resource.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/demo_registry.h"
#include "app/game_hooks.h"
#include "app/main_scene.h"
#include "core/static_reset.h"
#include "platform/device/sdl_device.h"
#include "platform/engine/app.h"
#include "platform/engine/application.h"
#include "platform/engine/frame_clock.h"
#include "platform/engine/input.h"
#include "platform/engine/random.h"
#include "platform/engine/scene.h"
#include "platform/engine/screen.h"
#include "platform/engine/time.h"
#include "platform/render/gl_program.h"
#include "platform/render/gl_renderer.h"
#include "platform/render/render_settings.h"
#include "platform/ui/event_system.h"
#include "platform/ui/font.h"
#include "state/data_manager.h"

namespace {

constexpr int kWarmFrames = 45;
constexpr int kMeasuredFrames = 120;
double g_bareQuadMs = 0;

double CpuSeconds() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
         static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) * 1e-6;
}

// Every static as a fresh process has it, before a row builds its scene: nothing an earlier row left (its
// save folder, its statics, the font) reaches the next. scripts/bench also runs each row in its own process.
void FreshStatics() {
  StaticReset::ResetAll();
  InstallGameHooks();
}

struct Window {
  SimulatedFrameClock clock;
  Scene scene;
  App app{scene, clock};
  SdlDevice device{&app};
  bool ok = false;
  Window() {
    if (!std::getenv("DISPLAY")) setenv("SDL_VIDEODRIVER", "offscreen", 0);
    RenderSettings::Reset();
    Random::InitState(7);
    std::string error;
    ok = device.Open({540, 960, "Pondrel frame bench", false}, error);
    Screen::SetResolution(640, 1138, false);
    app.AddBackend(&device);
  }
};

// One frame drawn by a callback that returns whether it drew; presented only then, as the game does.
class Frame : public AppBackend {
 public:
  Frame(SdlDevice& d, std::function<bool()> draw) : device_(d), draw_(std::move(draw)) {}
  void EndFrame() override {
    if (!draw_()) return;
    ++presented;
    device_.Present();
  }
  int presented = 0;

 private:
  SdlDevice& device_;
  std::function<bool()> draw_;
};

void Measure(benchmark::State& state, Window& w, Frame& frame, bool isBaseline = false) {
  for (int i = 0; i < kWarmFrames; ++i) w.app.Step();
  glFinish();
  double cpu = 0, wall = 0;
  int frames = 0, presented = 0;
  for (auto _ : state) {
    const int before = frame.presented;
    const double c0 = CpuSeconds();
    const auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < kMeasuredFrames; ++i) w.app.Step();
    glFinish();
    const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    cpu += CpuSeconds() - c0;
    wall += s;
    frames += kMeasuredFrames;
    presented += frame.presented - before;
    state.SetIterationTime(s);
  }
  const double cpuMs = 1000 * cpu / frames;
  if (isBaseline) g_bareQuadMs = cpuMs;
  state.counters["cpu_ms"] = cpuMs;
  if (g_bareQuadMs > 0) state.counters["x_bare"] = cpuMs / g_bareQuadMs;
  state.counters["fps"] = std::min(30.0, frames / wall);
  state.counters["drawn"] = static_cast<double>(presented) / frames;
}

// The bare programs: their own shader, target and blit, nothing of the game's renderer.
struct Bare {
  GLuint program = 0, vao = 0, tex = 0, fbo = 0, color = 0;
  int w = 640, h = 1138;
  explicit Bare(bool quad) {
    glGenFramebuffers(1, &fbo);
    glGenTextures(1, &color);
    glBindTexture(GL_TEXTURE_2D, color);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, color, 0);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (!quad) return;
    program = GlLinkProgram(R"(#version 330 core
out vec2 vUV;
void main() {
  vec2 p = vec2((gl_VertexID & 1) * 2, (gl_VertexID >> 1) * 2);
  vUV = p;
  gl_Position = vec4(p * 2.0 - 1.0, 0.0, 1.0);
})",
                            R"(#version 330 core
in vec2 vUV;
uniform sampler2D uTex;
out vec4 fragColor;
void main() { fragColor = texture(uTex, vUV); })",
                            "bare quad");
    glGenVertexArrays(1, &vao);
    // A picture the size of the tank's backgrounds, magnified onto the target as they are.
    std::vector<uint8_t> px(512 * 1024 * 4);
    for (size_t i = 0; i < px.size(); ++i) px[i] = static_cast<uint8_t>((i * 2654435761u) >> 24);
    glGenTextures(1, &tex);
    glBindTexture(GL_TEXTURE_2D, tex);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 512, 1024, 0, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  }
  bool Draw(SdlDevice& d) {
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glViewport(0, 0, w, h);
    glClearColor(0.1f, 0.2f, 0.3f, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    if (program) {
      glUseProgram(program);
      glBindTexture(GL_TEXTURE_2D, tex);
      glBindVertexArray(vao);
      glDrawArrays(GL_TRIANGLES, 0, 3);  // one triangle covering the target: the quad without its seam
    }
    glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glBlitFramebuffer(0, 0, w, h, 0, 0, d.drawableWidth(), d.drawableHeight(), GL_COLOR_BUFFER_BIT, GL_LINEAR);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    return true;
  }
  ~Bare() {
    if (program) glDeleteProgram(program);
    if (vao) glDeleteVertexArrays(1, &vao);
    if (tex) glDeleteTextures(1, &tex);
    glDeleteTextures(1, &color);
    glDeleteFramebuffers(1, &fbo);
  }
};

void RunBare(benchmark::State& state, bool quad) {
  FreshStatics();
  Window w;
  if (!w.ok) {
    state.SkipWithError("no GL window");
    return;
  }
  Bare bare(quad);
  Frame frame(w.device, [&] { return bare.Draw(w.device); });
  w.app.AddBackend(&frame);
  Measure(state, w, frame, quad);
  w.app.RemoveBackend(&frame);
}

void BM_BareClear(benchmark::State& state) {
  RunBare(state, false);
}
void BM_BareQuad(benchmark::State& state) {
  RunBare(state, true);
}
BENCHMARK(BM_BareClear)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareQuad)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

void RunScene(benchmark::State& state, const std::function<void()>& build, bool skipUnchanged) {
  Window w;
  if (!w.ok) {
    state.SkipWithError("no GL window");
    return;
  }
  GlRenderer renderer;
  renderer.skipUnchanged = skipUnchanged;
  double redrawn = 0;
  int frames = 0;
  Frame frame(w.device, [&] {
    renderer.SetDrawableSize(w.device.drawableWidth(), w.device.drawableHeight());
    const bool drawn = renderer.Render();
    ++frames;
    if (drawn) redrawn += static_cast<double>(renderer.stats().redrawnPixels) / (Screen::width() * Screen::height());
    return drawn;
  });
  w.app.AddBackend(&frame);
  build();
  Measure(state, w, frame);
  state.counters["redrawn"] = frames ? redrawn / frames : 0;
  w.app.RemoveBackend(&frame);
}

// A row's own save folder, opened as the game opens it at start (demos read the dressing from it too),
// with the resources of the build; removed when the row ends.
class RowData {
 public:
  explicit RowData(const std::string& save = {}) {
    FreshStatics();
    Application::SetResourcesPath(PONDREL_BINARY_DIR "/resources");
    char tmpl[] = "/tmp/pondrel-frame-bench-XXXXXX";
    if (!mkdtemp(tmpl)) return;
    dir_ = tmpl;
    if (!save.empty()) std::ofstream(dir_ + "/PondrelData.svk") << save;
    Application::SetPersistentDataPath(dir_);
    DataManager::Open(dir_);
  }
  ~RowData() {
    std::error_code ec;
    if (!dir_.empty()) std::filesystem::remove_all(dir_, ec);
  }
  RowData(const RowData&) = delete;
  RowData& operator=(const RowData&) = delete;
  bool ok() const { return !dir_.empty(); }

 private:
  std::string dir_;
};

void BM_Game(benchmark::State& state) {
  RowData data;
  if (!data.ok()) {
    state.SkipWithError("no temporary folder");
    return;
  }
  RunScene(
      state, [] { BuildMainScene(); }, state.range(0) == 1);
}
BENCHMARK(BM_Game)->ArgName("still")->Arg(0)->Arg(1)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

// The main screen as a player past the tutorial sees it: six fish, the status panel, a care prompt, the menu.
void BM_MainScreenSixFish(benchmark::State& state) {
  RowData data(R"({"tutorial_status":{"__type":"int","value":3},"UserGold":{"__type":"int","value":12345},)"
               R"("whatsNewVersion":{"__type":"string","value":")" PONDREL_VERSION R"("},)"
               R"("substrate":{"__type":"int","value":2},"SubstrateMax":{"__type":"int","value":2},)"
               R"("deco":{"__type":"int","value":3},"DecoMax":{"__type":"int","value":3},)"
               R"("plant":{"__type":"int","value":1},"PlantMax":{"__type":"int","value":1},)"
               R"("player_fish_list":{"__type":"List<FishData>","value":[{"fish_type_id":0,"body_scale":2.0},)"
               R"({"fish_type_id":7,"body_scale":1.8},{"fish_type_id":13,"body_scale":1.6},)"
               R"({"fish_type_id":20,"body_scale":2.0},{"fish_type_id":25,"body_scale":1.7},)"
               R"({"fish_type_id":29,"body_scale":1.9}]}})");
  if (!data.ok()) {
    state.SkipWithError("no temporary folder");
    return;
  }
  RunScene(
      state, [] { BuildMainScene(); }, true);
}
BENCHMARK(BM_MainScreenSixFish)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_Demo(benchmark::State& state, std::vector<std::string> demo) {
  RowData data;
  if (!data.ok()) {
    state.SkipWithError("no temporary folder");
    return;
  }
  const DemoRegistry::Builder* b = DemoRegistry::Find(demo[0]);
  if (!b) {
    state.SkipWithError("no such demo");
    return;
  }
  const std::vector<std::string> args(demo.begin() + 1, demo.end());
  RunScene(
      state, [&] { Scene::instance()->Build([&] { (*b)(args); }); }, true);
}
BENCHMARK_CAPTURE(BM_Demo, scene, std::vector<std::string>{"scene"})
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Demo, tank, std::vector<std::string>{"tank"})
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Demo, tank_7_3_3_2, std::vector<std::string>{"tank", "7", "3", "3", "2"})
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Demo, fish, std::vector<std::string>{"fish"})
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Demo, ui, std::vector<std::string>{"ui"})
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
