// What hostile or simply large input costs at start-up: a save file of many members (another program's, or a
// mutated one) and a long automation script. Both should grow in proportion to their size; the ratio of
// the per-item times across the ranges shows it (a quadratic loader takes five times longer per item at 5x).
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/device/scripted_device.h"
#include "platform/engine/log.h"
#include "platform/storage/save_file.h"

namespace {
std::string TempFolder() {
  char tmpl[] = "/tmp/pondrel-bench-XXXXXX";
  static const std::string dir = mkdtemp(tmpl);
  static const bool cleanup = (std::atexit([] { std::filesystem::remove_all(dir); }), true);
  (void)cleanup;
  return dir;
}

void BM_LoadWideSaveFile(benchmark::State& state) {
  const int members = static_cast<int>(state.range(0));
  const std::string path = TempFolder() + "/PondrelData.svk";
  {
    std::ofstream f(path, std::ios::binary);
    f << '{';
    for (int i = 0; i < members; ++i)
      f << (i ? "," : "") << "\"k" << i << "\":{\"__type\":\"int\",\"value\":" << i << '}';
    f << '}';
  }
  for (auto _ : state) {
    SaveFile s(path);  // a fresh reader parses the whole file, as the first read of a run does
    benchmark::DoNotOptimize(s.LoadInt("k0", 0));
  }
  state.SetItemsProcessed(state.iterations() * members);
}
BENCHMARK(BM_LoadWideSaveFile)->Arg(20000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_LoadLongInputScript(benchmark::State& state) {
  Debug::SetStderrEnabled(false);
  const int events = static_cast<int>(state.range(0));
  std::string script;
  for (int i = 0; i < events; ++i) script += "at " + std::to_string(i % 600) + ".5 tap 270 480\n";
  for (auto _ : state) {
    ScriptedDevice device;
    std::string error;
    if (!device.LoadScript(script, error)) state.SkipWithError(error.c_str());
    benchmark::DoNotOptimize(device.pendingEvents());
  }
  state.SetItemsProcessed(state.iterations() * events);
}
BENCHMARK(BM_LoadLongInputScript)->Arg(20000)->Arg(100000)->Unit(benchmark::kMillisecond);
}  // namespace
