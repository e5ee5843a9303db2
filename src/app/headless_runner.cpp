#include <cstdio>
#include <memory>

#include "app/fast_frame_pacer.h"
#include "app/runner.h"
#include "app/start_scene.h"
#include "platform/audio/audio_device.h"
#include "platform/device/scripted_device.h"
#include "platform/engine/app.h"
#include "platform/engine/frame_clock.h"
#include "platform/engine/log.h"
#include "platform/engine/scene.h"
#include "platform/render/render_backend.h"
#include "services/notifications_manager.h"

int RunHeadless(const LaunchOptions& o) {
  if (!o.screenshotFile.empty()) {
    std::fprintf(stderr, "pondrel: --screenshot needs a window; run without --headless\n");
    return 2;
  }
  const DemoRegistry::Builder* demo = nullptr;
  if (!FindDemo(o, demo)) return 2;
  std::unique_ptr<FrameClock> clock;
  if (o.fast) {
    clock = std::make_unique<SimulatedFrameClock>();
  } else {
    clock = std::make_unique<RealFrameClock>();
  }
  Scene scene;
  App app(scene, *clock);
  ScriptedDevice device(&app);
  Device::Set(&device);
  device.SetWindowSize(o.windowWidth, o.windowHeight);
  if (!o.inputScript.empty()) {
    std::string error;
    if (!device.LoadScriptFile(o.inputScript, error)) {
      Debug::LogError("--input " + o.inputScript + ": " + error);
      Device::Set(nullptr);
      return 2;
    }
  }
  // The same scene API without GL or sound: the renderer still culls (pre-cull listeners run), the audio
  // device still tracks what plays.
  NullRenderer renderer;
  NullAudioDevice audio;
  AudioDevice::Set(&audio);
  app.AddBackend(&device);
  app.AddBackend(&audio);
  app.AddBackend(&renderer);
  FastFramePacer pacer;
  if (o.fast) app.AddBackend(&pacer);
  BuildStartScene(o, demo);
  const int code = app.Run(o.runSeconds);
  NotificationsManager::OnGameQuit();  // the scene still exists: quitting is also going to the background
  AudioDevice::Set(nullptr);
  Device::Set(nullptr);
  return code;
}
