#pragma once
// App: the frame loop. Each frame: the backends poll (input, window, device events), the scene runs one
// frame (see scene.h), the backends present (render, audio). Frames are paced at Application's target
// frame rate (30) by the FrameClock: a real clock sleeps, a simulated one (--fast, tests) jumps, so every
// simulated frame lasts exactly one frame interval.
#include <vector>

#include "platform/engine/frame_clock.h"
#include "platform/engine/scene.h"

class AppBackend {
 public:
  virtual ~AppBackend() = default;
  // Before the scene's frame: report input, size and lifecycle events (App::SetPaused for background).
  virtual void BeginFrame() {}
  // After the scene's frame: draw and present.
  virtual void EndFrame() {}
};

class App {
 public:
  App(Scene& scene, FrameClock& clock);
  ~App();
  static App* current() { return current_; }

  void AddBackend(AppBackend* backend) { backends_.push_back(backend); }
  void RemoveBackend(AppBackend* backend);

  // One frame, paced by the clock.
  void Step();
  // Frames until Application::Quit or until `realSeconds` of the clock have passed (< 0: no limit).
  // Returns the exit code.
  int Run(double realSeconds = -1);

  // Background (true) and foreground (false): every component hears OnApplicationPause. While paused the
  // scene does not run; the backends still poll so that the app can come back.
  void SetPaused(bool paused);
  bool paused() const { return paused_; }
  Scene& scene() { return scene_; }
  FrameClock& clock() { return clock_; }

 private:
  static inline App* current_ = nullptr;
  Scene& scene_;
  FrameClock& clock_;
  std::vector<AppBackend*> backends_;
  double lastFrame_ = 0;
  double nextDeadline_ = 0;
  bool paused_ = false;
};
