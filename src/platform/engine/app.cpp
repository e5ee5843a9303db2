/*
 * Drives the program frame by frame: Step waits for the deadline, clears the input, lets the
 * backends poll, then runs the scene and the backends' EndFrame. The constructor installs the
 * clock in Time and the destructor takes it out again.
 */
#include "platform/engine/app.h"

#include <algorithm>

#include "platform/engine/application.h"
#include "platform/engine/input.h"
#include "platform/engine/log.h"
#include "platform/engine/time.h"

App::App(Scene& scene, FrameClock& clock) : scene_(scene), clock_(clock) {
  PONDREL_ASSERT(current_ == nullptr, "Only one App may exist at a time.");
  current_ = this;
  Debug::SetMainThread();
  Time::SetClock(&clock_);
  lastFrame_ = nextDeadline_ = clock_.Now();
}

App::~App() {
  Time::SetClock(nullptr);
  current_ = nullptr;
}

void App::RemoveBackend(AppBackend* backend) {
  std::erase(backends_, backend);
}

void App::Step() {
  const double interval = 1.0 / Application::targetFrameRate();
  nextDeadline_ += interval;
  const double now0 = clock_.Now();
  // At 30 frames a second, a deadline of 1.03 seen at 2.0 becomes 2.0, so missed frames are
  // dropped instead of run in a burst.
  if (nextDeadline_ < now0 - interval) nextDeadline_ = now0;  // fell behind (or came back from a sleep)
  clock_.WaitUntil(nextDeadline_);
  const double now = clock_.Now();
  const double delta = now - lastFrame_;
  lastFrame_ = now;

  Input::BeginFrame();
  // Walks a copy, so a backend may add or remove backends from its callback without invalidating
  // the loop.
  for (AppBackend* b : std::vector(backends_)) b->BeginFrame();
  if (paused_) return;
  Time::BeginFrame(static_cast<float>(clock_.simulated() ? std::min(delta, interval * 10) : delta));
  scene_.Frame();
  for (AppBackend* b : std::vector(backends_)) b->EndFrame();
}

int App::Run(double realSeconds) {
  while (!Application::quitRequested()) {
    // Compares the clock's own reading, not the time since this call; the small tolerance absorbs
    // rounding in summed intervals.
    if (realSeconds >= 0 && clock_.Now() >= realSeconds - 1e-9) break;
    Step();
  }
  return Application::exitCode();
}

void App::SetPaused(bool paused) {
  if (paused_ == paused) return;
  paused_ = paused;
  Application::SetPaused(paused);
  scene_.SendApplicationPause(paused);
  if (!paused) {
    // Coming back: the next frame's delta starts from now, as the engine caps a long pause.
    lastFrame_ = clock_.Now() - 1.0 / Application::targetFrameRate();
    nextDeadline_ = clock_.Now();
  }
}
