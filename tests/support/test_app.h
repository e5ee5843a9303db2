#pragma once
// TestApp: a headless app for tests: a scene, a simulated clock that moves only when the test steps it,
// the scripted device, and a fresh data folder with the save file open in it. Every engine and game static
// starts as in a fresh process and the game's hooks are installed, so tests pass in one process too.
//
//   TestApp app;
//   auto* go = GameObject::Create("x");
//   app.Step();            // one frame of 1/30 s
//   app.RunSeconds(3.0);   // frames until 3 more seconds have passed
#include <functional>
#include <string>
#include <vector>

#include "platform/device/scripted_device.h"
#include "platform/engine/app.h"
#include "platform/engine/frame_clock.h"
#include "platform/engine/scene.h"
#include "support/temp_dir.h"

class TestApp {
 public:
  TestApp();
  ~TestApp();

  void Step(int frames = 1);
  void RunSeconds(double seconds);
  // Steps frames until the predicate holds or `maxSeconds` pass; true if it held.
  bool RunUntil(const std::function<bool()>& predicate, double maxSeconds);
  // Real time passing without frames (the app asleep in the background).
  void AdvanceRealTime(double seconds) { clock_.Advance(seconds); }

  Scene& scene() { return scene_; }
  App& app() { return app_; }
  ScriptedDevice& device() { return device_; }
  SimulatedFrameClock& clock() { return clock_; }
  const std::string& dataDir() const { return dir_.path(); }

  // Every log line since the app was made, as "condition".
  const std::vector<std::string>& logLines() const { return lines_; }
  bool Logged(const std::string& fragment) const;
  int CountLogged(const std::string& fragment) const;

 private:
  TempDir dir_;
  SimulatedFrameClock clock_;
  Scene scene_;
  App app_;
  ScriptedDevice device_;
  std::vector<std::string> lines_;
  int listener_ = 0;
};
