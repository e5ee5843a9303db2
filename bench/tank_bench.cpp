// The living tank's cost: one physics step (Bullet and the steering of every fish) for 6 and 600 fish, and a
// whole headless frame of the game's tank with 6 fish swimming. 600 fish swim in a tank 100 times the volume,
// so each meets as many neighbours as in the real one (the sets are capped at 5 either way).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include "platform/engine/app.h"
#include "platform/engine/application.h"
#include "platform/engine/frame_clock.h"
#include "platform/engine/game_object.h"
#include "platform/engine/log.h"
#include "platform/engine/random.h"
#include "platform/engine/scene.h"
#include "platform/physics/physics.h"
#include "platform/physics/physics_world.h"
#include "state/data_manager.h"
#include "state/fish_data.h"
#include "tank/boid.h"
#include "tank/boids_manager.h"
#include "tank/tank_builder.h"

namespace {
std::string ResourcesNextToBench() {
  char exe[4096] = {};
  const ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
  if (n <= 0) return "resources";
  return (std::filesystem::path(std::string(exe, n)).parent_path().parent_path() / "resources").string();
}

struct TankRig {
  explicit TankRig(int fish) : app(scene, clock) {
    Debug::SetStderrEnabled(false);
    char folder[] = "/tmp/pondrel-bench-XXXXXX";
    dir = mkdtemp(folder);
    DataManager::Open(dir);
    Application::SetResourcesPath(ResourcesNextToBench());
    Random::InitState(3);
    scene.Build([] { TankBuilder::Build(); });
    BoidsManager* boids = BoidsManager::instance();
    const float grow = std::cbrt(std::max(1.f, fish / 6.f));
    boids->levelBound->localScale *= grow;
    for (int i = 0; i < fish; ++i) {
      records.push_back(std::make_shared<FishData>(i % 31, DateTime::Now(), 1.5f));
      boids->CreateFish(*records.back());
    }
    for (int i = 0; i < 60; ++i) app.Step();  // settled in: every volume has met its neighbours
  }
  ~TankRig() {
    BoidsManager::Reset();
    DataManager::Reset();
    std::filesystem::remove_all(dir);
  }
  SimulatedFrameClock clock;
  Scene scene;
  App app;
  std::string dir;
  std::vector<std::shared_ptr<FishData>> records;
};

// One fixed step as the scene runs it: every fish's steering, then Bullet and the trigger events.
void BM_PhysicsStep(benchmark::State& state) {
  const int fish = static_cast<int>(state.range(0));
  TankRig rig(fish);
  std::vector<Boid*> boids;
  for (auto& f : BoidsManager::fishList) boids.push_back(f->GetComponent<Boid>());
  PhysicsWorld* world = PhysicsWorld::instance();
  for (auto _ : state) {
    for (Boid* b : boids) b->Step(Physics::kFixedStep);
    world->Step(Physics::kFixedStep);
  }
  state.counters["per_fish"] = benchmark::Counter(static_cast<double>(state.iterations()) * fish,
                                                  benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.counters["overlaps"] = static_cast<double>(world->overlaps().size());
}
BENCHMARK(BM_PhysicsStep)->Arg(6)->Arg(60)->Arg(600)->Unit(benchmark::kMicrosecond);

// A whole frame of the headless game tank: two physics steps, tail waves, mouths, timed calls, tweens.
void BM_HeadlessFrameSixFish(benchmark::State& state) {
  TankRig rig(6);
  for (auto _ : state) rig.app.Step();
}
BENCHMARK(BM_HeadlessFrameSixFish)->Unit(benchmark::kMicrosecond);
}  // namespace
