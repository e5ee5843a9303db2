#include <memory>

#include "app/main_scene.h"
#include "app/runner.h"
#include "platform/device/scripted_device.h"
#include "platform/engine/engine.h"
#include "platform/engine/frame_clock.h"

int RunHeadless(const Options& o) {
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
  app.AddBackend(&device);
  BuildMainScene();
  const int code = app.Run(o.runSeconds);
  Device::Set(nullptr);
  return code;
}
