// The engine's frame cost: an empty scene, 1,000 updating objects, 1,000 pending timed calls, 1,000 tweens.
#include <benchmark/benchmark.h>

#include "platform/engine/app.h"
#include "platform/engine/component.h"
#include "platform/engine/frame_clock.h"
#include "platform/engine/game_object.h"
#include "platform/engine/log.h"
#include "platform/engine/math.h"
#include "platform/engine/scene.h"
#include "platform/engine/time.h"
#include "platform/engine/timed_calls.h"
#include "platform/engine/tween.h"

namespace {
// Each benchmark constructs a Rig, fills its scene and then times nothing but App::Step, so the
// difference from BM_EmptyFrame is the cost of the added load. The filled scenes take one untimed
// Step first, which keeps first-frame work out of the figures. GameObject::Create is given no
// scene, so the Rig is constructed before any object.
struct Spinner : Component {
  float angle = 0;
  void Update() override { angle += Time::deltaTime(); }
};

struct Host : Component {};

// A headless app on a simulated clock: Step() runs exactly one frame without waiting.
struct Rig {
  // app is built from scene and clock, so both are declared before it and destroyed after it.
  Rig() : app(scene, clock) { Debug::SetStderrEnabled(false); }
  SimulatedFrameClock clock;
  Scene scene;
  App app;
};

void BM_EmptyFrame(benchmark::State& state) {
  Rig rig;
  for (auto _ : state) rig.app.Step();
}
BENCHMARK(BM_EmptyFrame);

void BM_FrameWith1000UpdatingObjects(benchmark::State& state) {
  Rig rig;
  for (int i = 0; i < 1000; ++i) GameObject::Create("fish" + std::to_string(i))->AddComponent<Spinner>();
  rig.app.Step();
  for (auto _ : state) rig.app.Step();
}
BENCHMARK(BM_FrameWith1000UpdatingObjects);

void BM_FrameWith1000PendingTimedCalls(benchmark::State& state) {
  Rig rig;
  auto* h = GameObject::Create("host")->AddComponent<Host>();
  // The huge delay keeps the calls pending throughout the measurement.
  for (int i = 0; i < 1000; ++i) h->Invoke("Call" + std::to_string(i), 1e9, [] {});
  rig.app.Step();
  for (auto _ : state) rig.app.Step();
}
BENCHMARK(BM_FrameWith1000PendingTimedCalls);

void BM_FrameWith1000RunningTweens(benchmark::State& state) {
  Rig rig;
  std::vector<GameObject*> objects;
  for (int i = 0; i < 1000; ++i) objects.push_back(GameObject::Create("t" + std::to_string(i)));
  // A duration this long keeps the tweens from finishing while frames are timed.
  for (GameObject* o : objects) Tween::Scale(o, Vector3(2), 1e9f);
  rig.app.Step();
  for (auto _ : state) rig.app.Step();
}
BENCHMARK(BM_FrameWith1000RunningTweens);
}  // namespace
