// The trusted clock's costs: one whole synchronisation against a real NTP server (chronyd on loopback), and
// the frame while a request is in flight, which must never wait on the network.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "clock/time_server.h"
#include "platform/engine/app.h"
#include "platform/engine/application.h"
#include "platform/engine/frame_clock.h"
#include "platform/engine/game_object.h"
#include "platform/engine/log.h"
#include "platform/engine/scene.h"
#include "support/time_peers.h"

namespace {
struct Rig {
  Rig() : app(scene, clock) {
    Debug::SetStderrEnabled(false);
    dir = std::filesystem::temp_directory_path() / ("pondrel_clock_bench_" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    Application::SetPersistentDataPath(dir.string());
  }
  ~Rig() {
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
  TimeServer* AddClock() {
    TimeServer* ts = nullptr;
    scene.Build([&] { ts = GameObject::Create("clock")->AddComponent<TimeServer>(); });
    app.Step();
    return ts;
  }
  std::filesystem::path dir;
  SimulatedFrameClock clock;
  Scene scene;
  App app;
};

// SyncDate to the end of the success steps, frames included, in wall time.
void BM_FullSyncAgainstChrony(benchmark::State& state) {
  if (!ChronyServer::Available()) {
    state.SkipWithError("chronyd is not installed");
    return;
  }
  Rig rig;
  ChronyServer chrony(rig.dir.string());
  if (!chrony.ready()) {
    state.SkipWithError("chronyd did not start");
    return;
  }
  TimeServer::serverList = {chrony.address()};
  TimeServer* ts = rig.AddClock();
  for (auto _ : state) {
    ts->SyncDate();
    while (ts->requesting()) rig.app.Step();
    rig.app.Step();
  }
  if (!TimeServer::succeeded) state.SkipWithError("no synchronisation succeeded");
}
BENCHMARK(BM_FullSyncAgainstChrony)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly();

// One frame of a scene whose clock is waiting for a server that never answers. A request that times out
// is restarted outside the measurement.
void BM_FrameWhileRequestInFlight(benchmark::State& state) {
  Rig rig;
  ScriptedNtpPeer silent;
  TimeServer::serverList = {silent.address()};
  TimeServer::udpTimeoutMs = 300;
  TimeServer* ts = rig.AddClock();
  ts->SyncDate();
  for (auto _ : state) {
    if (!ts->requesting()) {
      state.PauseTiming();
      rig.app.Step();
      ts->SyncDate();
      state.ResumeTiming();
    }
    rig.app.Step();
  }
}
BENCHMARK(BM_FrameWhileRequestInFlight)->Repetitions(5)->ReportAggregatesOnly();

// The same empty scene without a request, for comparison.
void BM_FrameIdleClock(benchmark::State& state) {
  Rig rig;
  ScriptedNtpPeer silent;
  TimeServer::serverList = {silent.address()};
  rig.AddClock();
  for (auto _ : state) rig.app.Step();
}
BENCHMARK(BM_FrameIdleClock)->Repetitions(5)->ReportAggregatesOnly();
}  // namespace
