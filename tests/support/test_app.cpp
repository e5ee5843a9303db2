/*
 * Ties the process-wide paths, save data, device and log to one test's own objects. The destructor
 * unhooks the device and log listener before those members go. Between the two, stepping runs
 * frames and logged lines collect for searching.
 */
#include "support/test_app.h"

#include "app/game_hooks.h"
#include "core/static_reset.h"
#include "core/wall_clock.h"
#include "platform/engine/application.h"
#include "platform/engine/log.h"
#include "state/data_manager.h"

TestApp::TestApp() : app_(scene_, clock_), device_(&app_) {
  StaticReset::ResetAll();
  Application::SetPersistentDataPath(dir_.path());
  Application::SetResourcesPath(std::string(PONDREL_BINARY_DIR_FOR_TESTS) + "/resources");
  DataManager::Open(dir_.path());
  InstallGameHooks();
  Device::Set(&device_);
  device_.SetWindowSize(1080, 1920);
  app_.AddBackend(&device_);
  listener_ = Debug::AddListener([this](const std::string& c, const std::string&, LogType) { lines_.push_back(c); });
}

TestApp::~TestApp() {
  Debug::RemoveListener(listener_);
  DataManager::Reset();
  Device::Set(nullptr);
  WallClock::SetSource(nullptr);
  WallClock::SetOffsetSeconds(0);
}

void TestApp::Step(int frames) {
  for (int i = 0; i < frames; ++i) app_.Step();
}

void TestApp::RunSeconds(double seconds) {
  // The 1e-9 absorbs rounding in the summed frame times, so 3 s of 1/30 s frames stays 90, not 91.
  const double end = clock_.Now() + seconds - 1e-9;
  while (clock_.Now() < end) app_.Step();
}

bool TestApp::RunUntil(const std::function<bool()>& predicate, double maxSeconds) {
  const double end = clock_.Now() + maxSeconds;
  // Tested before the first frame too, so a predicate that already holds costs no step.
  while (!predicate()) {
    if (clock_.Now() >= end) return false;
    app_.Step();
  }
  return true;
}

bool TestApp::Logged(const std::string& fragment) const {
  return CountLogged(fragment) > 0;
}

int TestApp::CountLogged(const std::string& fragment) const {
  int n = 0;
  // Adds one per matching line, however often the fragment occurs in it.
  for (auto& l : lines_) n += l.find(fragment) != std::string::npos;
  return n;
}
