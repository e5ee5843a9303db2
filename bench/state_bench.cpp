// The store's costs: a read of a cached value (the status line reads several every frame) and one store of a
// typical save file (all keys, six fish), which rewrites the file and waits for the disk.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/engine/application.h"
#include "platform/engine/log.h"
#include "state/data_manager.h"

namespace {
// A typical save: every key written once and six fish, in a fresh folder under /tmp (on the same disk as the
// game's data folder here).
void TypicalSave() {
  static bool done = false;
  if (done) return;
  done = true;
  Debug::SetStderrEnabled(false);
  char tmpl[] = "/tmp/pondrel-bench-XXXXXX";
  static const std::string dir = mkdtemp(tmpl);
  std::atexit([] { std::filesystem::remove_all(dir); });
  Application::SetPersistentDataPath(dir);
  DataManager::Open(dir);
  const DateTime now = DateTime::Now();
  DataManager::UserGold = 12345;
  DataManager::isClockMode = false;
  DataManager::start_time = now.AddDays(-40);
  DataManager::cleanup_date = now.AddDays(-1);
  DataManager::feed_date = now.AddHours(-5);
  DataManager::feed_bonus_date = now.AddDays(-1);
  DataManager::grow_date = now.AddHours(-1);
  DataManager::reward_watch_date = now;
  DataManager::reward_watch_count = 2;
  DataManager::tutorial_status = P3_END;
  DataManager::BGM = 3;
  DataManager::waterSound = true;
  DataManager::NeverSleep = true;
  DataManager::date_format = 0;
  DataManager::language = "ja";
  DataManager::reviewAsked = 2;
  DataManager::AutoFeed = 1;
  DataManager::bg_type = 4;
  DataManager::substrate = 2;
  DataManager::SubstrateMax = 3;
  DataManager::deco = 1;
  DataManager::DecoMax = 2;
  DataManager::plant = 1;
  DataManager::PlantMax = 1;
  DataManager::whatsNewVersion = "1.2.0";
  DataManager::transferCode = "A1B2C3D4";
  for (int i = 0; i < 6; ++i) DataManager::AddPlayerFish(i * 5, now.AddDays(-30 + i), 1.0f + 0.3f * float(i));
  DataManager::SavePlayerFishList();
}

void BM_ReadCachedInt(benchmark::State& state) {
  TypicalSave();
  for (auto _ : state) {
    int gold = DataManager::UserGold;
    benchmark::DoNotOptimize(gold);
    benchmark::ClobberMemory();  // read the cache afresh every time
  }
}
BENCHMARK(BM_ReadCachedInt);

void BM_ReadCachedLanguage(benchmark::State& state) {
  TypicalSave();
  for (auto _ : state) benchmark::DoNotOptimize(DataManager::language.Get().size());
}
BENCHMARK(BM_ReadCachedLanguage);

// Derived on every read from a cached date and the clock.
void BM_ReadSatiety(benchmark::State& state) {
  TypicalSave();
  for (auto _ : state) {
    int s = DataManager::satiety_rate;
    benchmark::DoNotOptimize(s);
  }
}
BENCHMARK(BM_ReadSatiety);

void BM_StoreGold(benchmark::State& state) {
  TypicalSave();
  int gold = 0;
  for (auto _ : state) DataManager::UserGold = ++gold;
}
BENCHMARK(BM_StoreGold)->UseRealTime()->Unit(benchmark::kMicrosecond);

void BM_StoreFishList(benchmark::State& state) {
  TypicalSave();
  for (auto _ : state) DataManager::SavePlayerFishList();
}
BENCHMARK(BM_StoreFishList)->UseRealTime()->Unit(benchmark::kMicrosecond);
}  // namespace
