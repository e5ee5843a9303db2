// Windowed play: an SDL window with an OpenGL 3.3 core context, the GL renderer drawing off screen at the
// render resolution (short side 640, 960 on tablets) scaled to the window, OpenAL sound, frames paced at 30
// per second by the real clock. --demo NAME builds a demo scene instead of the game; --screenshot FILE
// --screenshot-at S writes the frame at game time S as a PNG and ends the run; --input plays a script into the
// window, its "screenshot" lines write pictures as it goes; --dump-texts puts each picture's laid-out texts
// beside it.
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/desktop_services.h"
#include "app/fast_frame_pacer.h"
#include "app/frame_texts.h"
#include "app/heap_prefault.h"
#include "app/runner.h"
#include "app/start_scene.h"
#include "app/window_icon.h"
#include "app/window_memory.h"
#include "platform/audio/audio_device.h"
#include "platform/audio/openal_audio_device.h"
#include "platform/device/input_script.h"
#include "platform/device/sdl_device.h"
#include "platform/engine/app.h"
#include "platform/engine/application.h"
#include "platform/engine/frame_clock.h"
#include "platform/engine/log.h"
#include "platform/engine/scene.h"
#include "platform/engine/screen.h"
#include "platform/engine/time.h"
#include "platform/render/gl_renderer.h"
#include "platform/render/texture.h"
#include "services/notifications_manager.h"
#include "state/data_manager.h"
#include "tank/tank_builder.h"

namespace {

// From the kernel's record of when this process began, so loading the program counts too.
long MillisecondsSinceProcessStart() {
  std::ifstream stat("/proc/self/stat");
  std::string s((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  const size_t close = s.rfind(')');
  if (close == std::string::npos) return -1;
  std::istringstream rest(s.substr(close + 2));
  std::string field;
  for (int i = 3; i < 22 && rest >> field;) ++i;  // fields 3..21
  unsigned long long startTicks = 0;
  if (!(rest >> startTicks)) return -1;
  timespec now{};
  clock_gettime(CLOCK_BOOTTIME, &now);
  const double ticks = static_cast<double>(sysconf(_SC_CLK_TCK));
  return std::lround((now.tv_sec + now.tv_nsec * 1e-9 - startTicks / ticks) * 1000);
}

// After the scene's frame: draw, take the screenshot when its time has come, present.
class WindowFrame : public AppBackend {
 public:
  WindowFrame(SdlDevice& device, GlRenderer& renderer, const LaunchOptions& o)
      : device_(device), renderer_(renderer), file_(o.screenshotFile), at_(o.screenshotAt), texts_(o.dumpTexts) {}
  // A picture of the frame being made (an input script's screenshot line); the run goes on.
  void Request(const std::string& file) { requested_.push_back(file); }
  void EndFrame() override {
    if (Application::vSyncCount() != vSync_) {
      vSync_ = Application::vSyncCount();
      device_.SetSwapInterval(vSync_ > 0 ? 1 : 0);
    }
    // Hidden or minimised: nobody can see a frame, so none is drawn; the scene still runs. Showing the
    // window again exposes it, and the next frame is drawn whole.
    if (!device_.visible()) return;
    renderer_.SetDrawableSize(device_.drawableWidth(), device_.drawableHeight());
    if (device_.TakeExposed()) renderer_.Invalidate();
    // A frame equal to the last one is neither drawn nor presented: the window still shows it.
    const bool drawn = renderer_.Render();
    for (const std::string& file : requested_) Save(file);
    requested_.clear();
    if (!file_.empty() && !taken_ && Time::time() >= at_) {
      taken_ = true;
      Application::Quit(Save(file_) ? 0 : 1);
    }
    if (drawn && !renderer_.Present()) device_.Present();
    if (drawn && !firstShown_) {
      firstShown_ = true;
      Debug::Log("First frame " + std::to_string(MillisecondsSinceProcessStart()) + " ms after the start");
    }
  }

 private:
  bool Save(const std::string& file) {
    // At the window's size, as the player sees it; with the laid-out texts at the frame's own size, the
    // pixels their rects name.
    const int w = texts_ ? 0 : device_.drawableWidth(), h = texts_ ? 0 : device_.drawableHeight();
    if (!renderer_.SaveFramePng(file, w, h) || (texts_ && !WriteFrameTexts(FrameTextsFileFor(file)))) {
      Debug::LogError("Screenshot: cannot write " + file);
      return false;
    }
    Debug::Log("Screenshot " + file + " at " + std::to_string(Time::time()));
    return true;
  }

  SdlDevice& device_;
  GlRenderer& renderer_;
  std::string file_;
  double at_;
  bool texts_;
  std::vector<std::string> requested_;
  bool taken_ = false;
  bool firstShown_ = false;
  int vSync_ = 0;  // the window opens with vertical sync off
};

// In the background the scene stands still and only events can wake the game (reminders run on their own
// thread): the loop sleeps on them instead of waking every frame.
class BackgroundSleep : public AppBackend {
 public:
  BackgroundSleep(SdlDevice& device, App& app) : device_(device), app_(app) {}
  void BeginFrame() override {
    if (app_.paused()) device_.WaitForEvent(0.5);
  }

 private:
  SdlDevice& device_;
  App& app_;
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
  // About what the first frame's buffers take at the phone-sized target; a larger window uses it all.
  HeapPrefault prefault(24u << 20);
  // --fast: simulated time as in headless runs, so a screenshot at a game time is the same picture every run.
  std::unique_ptr<FrameClock> clock;
  if (o.fast) {
    clock = std::make_unique<SimulatedFrameClock>();
  } else {
    clock = std::make_unique<RealFrameClock>();
  }
  Scene scene;
  App app(scene, *clock);
  SdlDevice device(&app);
  std::string error;
  // The game's window comes back where it was left; demos and --window sizes open as asked.
  const bool remember = o.demo.empty() && !o.windowGiven && o.screenshotFile.empty();
  const WindowMemory memory(Application::persistentDataPath());
  SdlDevice::WindowDef def{o.windowWidth, o.windowHeight, "Pondrel", false};
  // A first start on a HiDPI desktop opens a window as large as the display's scale makes it look.
  if (!(remember && memory.Load(def)) && !o.windowGiven) {
    const float scale = std::clamp(device.displayScale(), 1.f, 2.f);
    def.width = static_cast<int>(std::lround(def.width * scale));
    def.height = static_cast<int>(std::lround(def.height * scale));
  }
  // The first frame shows the tank's background: its picture decodes while the window and GL start.
  if (!demo) {
    if (const std::string bg = TankBuilder::BackgroundPicture(DataManager::bg_type); !bg.empty()) {
      Texture::DecodeAhead(bg);
    }
  }
  if (!device.Open(def, error)) {
    Debug::LogError("Window: " + error);
    return 1;
  }
  ApplyWindowIcon(device);
  Device::Set(&device);
  SetRenderResolution(device.isTablet());
  InputScript script(&app, {[&device](float x, float y) { return device.WindowToRender(x, y); },
                            [&device](int w, int h) { device.ResizeWindow(w, h); }});
  if (!o.inputScript.empty()) {
    if (!script.LoadFile(o.inputScript, error)) {
      Debug::LogError("--input " + o.inputScript + ": " + error);
      Device::Set(nullptr);
      return 2;
    }
  }

  auto renderer = std::make_unique<GlRenderer>();
  prefault.Release();
  // Every frame drawn whole, to compare the partial redraws with.
  if (const char* full = std::getenv("PONDREL_FULL_REDRAW"); full && *full && std::string(full) != "0") {
    renderer->skipUnchanged = false;
  }
  // Opened on the main thread, after the window: opening it beside SDL's start-up on a thread of its own
  // saved nothing measurable and hung a start once in a loaded test run.
  auto openal = std::make_unique<OpenAlAudioDevice>();
  NullAudioDevice silent;
  AudioDevice* audio = openal->ok() ? static_cast<AudioDevice*>(openal.get()) : &silent;
  AudioDevice::Set(audio);
  WindowFrame frame(device, *renderer, o);
  InputScript::SetScreenshotHandler([&frame](const std::string& file) { frame.Request(file); });
  BackgroundSleep backgroundSleep(device, app);
  app.AddBackend(&device);
  app.AddBackend(&script);  // after the window's own events
  if (!o.fast) app.AddBackend(&backgroundSleep);  // simulated time does not wait
  app.AddBackend(audio);
  app.AddBackend(&frame);
  FastFramePacer pacer;
  if (o.fast) app.AddBackend(&pacer);

  BuildStartScene(o, demo);
  ReminderChosenBackend reminderChosen([&device] { device.BringToFront(); });
  app.AddBackend(&reminderChosen);
  const int code = app.Run(o.runSeconds);
  if (remember) memory.Save(device.geometry());
  NotificationsManager::OnGameQuit();  // the scene still exists: quitting is also going to the background
  app.RemoveBackend(&reminderChosen);
  InputScript::SetScreenshotHandler(nullptr);
  // The scene outlives the devices; its audio sources then talk to the built-in null device.
  AudioDevice::Set(nullptr);
  Device::Set(nullptr);
  renderer.reset();
  openal.reset();
  return code;
}
