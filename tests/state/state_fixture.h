#pragma once
// A headless app whose device clock stands still at `now` until the test moves it, plus a reader of the save
// file that bypasses DataManager's caches.
#include <gtest/gtest.h>

#include <memory>

#include "state/trusted_time.h"
#include "platform/engine/time.h"
#include "core/wall_clock.h"
#include "platform/storage/save_file.h"
#include "state/data_manager.h"
#include "support/test_app.h"

class StateTest : public ::testing::Test {
 protected:
  StateTest() {
    WallClock::SetSource([this] { return now.Ticks(); });
  }

  // Moves the device clock, and the trusted one with it when it is synchronised.
  void SetNow(DateTime t) {
    now = t;
    if (TrustedTime::succeeded) Synchronise();
  }
  void Synchronise() {
    TrustedTime::succeeded = true;
    TrustedTime::ntpDate = now;
    TrustedTime::rcvAppDate = static_cast<float>(Time::realtimeSinceStartup());
  }

  std::string SavePath() const { return app.dataDir() + "/PondrelData.svk"; }
  // A fresh reader of the file, as the next start of the game would see it.
  SaveFile& Disk() {
    disk = std::make_unique<SaveFile>(SavePath());
    return *disk;
  }

  DateTime now{2026, 6, 10, 12, 0};
  TestApp app;
  std::unique_ptr<SaveFile> disk;
};
