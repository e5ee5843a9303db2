// Windowed play: an SDL window with an OpenGL 3.3 core context, the GL renderer drawing off screen at the
// render resolution (short side 640, 960 on tablets) scaled to the window, OpenAL sound, frames paced at 30
// per second by the real clock. --demo NAME builds a demo scene instead of the game; --screenshot FILE
// --screenshot-at S writes the frame at game time S as a PNG and ends the run.
#include <cmath>
#include <cstdio>
#include <memory>

#include "app/runner.h"
#include "app/start_scene.h"
#include "platform/audio/audio_device.h"
#include "platform/audio/openal_audio_device.h"
#include "platform/device/sdl_device.h"
#include "platform/engine/engine.h"
#include "platform/engine/frame_clock.h"
#include "platform/render/gl_renderer.h"

namespace {

// After the scene's frame: draw, take the screenshot when its time has come, present.
class WindowFrame : public AppBackend {
 public:
  WindowFrame(SdlDevice& device, GlRenderer& renderer, const LaunchOptions& o)
      : device_(device), renderer_(renderer), file_(o.screenshotFile), at_(o.screenshotAt) {}
  void EndFrame() override {
    if (Application::vSyncCount() != vSync_) {
      vSync_ = Application::vSyncCount();
      device_.SetSwapInterval(vSync_ > 0 ? 1 : 0);
    }
    renderer_.SetDrawableSize(device_.drawableWidth(), device_.drawableHeight());
    renderer_.Render();
    if (!file_.empty() && !taken_ && Time::time() >= at_) {
      taken_ = true;
      if (renderer_.SaveFramePng(file_)) {
        Debug::Log("Screenshot " + file_ + " at " + std::to_string(Time::time()));
        Application::Quit(0);
      } else {
        Debug::LogError("Screenshot: cannot write " + file_);
        Application::Quit(1);
      }
    }
    device_.Present();
  }

 private:
  SdlDevice& device_;
  GlRenderer& renderer_;
  std::string file_;
  double at_;
  bool taken_ = false;
  int vSync_ = 0;  // the window opens with vertical sync off
};

// The short side of the render target: 640 pixels, 960 on a tablet; the long side follows the window.
void SetRenderResolution(bool tablet) {
  const int shortSide = tablet ? 960 : 640;
  const int w = Screen::nativeWidth(), h = Screen::nativeHeight();
  const double scale = static_cast<double>(shortSide) / std::min(w, h);
  Screen::SetResolution(static_cast<int>(std::lround(w * scale)), static_cast<int>(std::lround(h * scale)), false);
}

}  // namespace

int RunWindowed(const LaunchOptions& o) {
  const DemoRegistry::Builder* demo = nullptr;
  if (!FindDemo(o, demo)) return 2;
  RealFrameClock clock;
  Scene scene;
  App app(scene, clock);
  SdlDevice device(&app);
  std::string error;
  if (!device.Open({o.windowWidth, o.windowHeight, "Pondrel", false}, error)) {
    Debug::LogError("Window: " + error);
    return 1;
  }
  Device::Set(&device);
  SetRenderResolution(device.isTablet());
  if (!o.inputScript.empty()) Debug::LogWarning("--input plays only in --headless runs; ignored in a window");

  auto renderer = std::make_unique<GlRenderer>();
  auto openal = std::make_unique<OpenAlAudioDevice>();
  NullAudioDevice silent;
  AudioDevice* audio = openal->ok() ? static_cast<AudioDevice*>(openal.get()) : &silent;
  AudioDevice::Set(audio);
  WindowFrame frame(device, *renderer, o);
  app.AddBackend(&device);
  app.AddBackend(audio);
  app.AddBackend(&frame);

  BuildStartScene(o, demo);
  const int code = app.Run(o.runSeconds);
  // The scene outlives the devices; its audio sources then talk to the built-in null device.
  AudioDevice::Set(nullptr);
  Device::Set(nullptr);
  renderer.reset();
  openal.reset();
  return code;
}
