#pragma once
// The main screen with the rewarded-video service and analytics, a synchronised trusted clock and quick local
// ad networks (loads answer at once, videos last two seconds).
#include <fstream>
#include <nlohmann/json.hpp>

#include "core/settings.h"
#include "platform/ads/alternate_ads.h"
#include "platform/ads/primary_ads.h"
#include "platform/ads/video_sequence.h"
#include "platform/audio/audio_listener.h"
#include "platform/engine/game_object.h"
#include "platform/engine/time.h"
#include "platform/threads/main_loop_queue.h"
#include "screens/screen_fixture.h"
#include "services/ad_alternate_manager.h"
#include "services/ad_mob_control.h"
#include "services/analytics_manager.h"
#include "services/services_builder.h"
#include "state/data_manager.h"
#include "state/trusted_time.h"

class RewardedVideoTest : public ScreenFixture {
 protected:
  void BuildMore() override {
    ServicesBuilder::Build();
    GameObject::Create("AnalyticsManager")->AddComponent<AnalyticsManager>();
    auto& ads = Settings::Get().ads;
    ads["load_seconds"] = "0";
    ads["video_seconds"] = "2";
  }
  AdMobControl* ads() { return AdMobControl::instance(); }

  // Frames with the networks' threads settled in between, so their answers arrive in a known frame.
  void Pump(int frames = 3) {
    for (int i = 0; i < frames; ++i) {
      primary_ads::MobileAds::WaitIdle();
      alternate_ads::Advertisement::WaitIdle();
      LocalAnalytics::Get().WaitIdle();
      app.Step();
    }
  }
  // Analytics up, the clock synchronised, the service started and its first video loaded.
  void Synchronise() {
    TrustedTime::ntpDate = DateTime(2026, 6, 10, 12, 0);
    TrustedTime::rcvAppDate = static_cast<float>(Time::realtimeSinceStartup());
    TrustedTime::succeeded = true;
  }
  void Start() {
    AnalyticsManager::instance()->Initialize();
    LocalAnalytics::Get().WaitIdle();
    Synchronise();
    AdMobControl::Init();
    Pump(4);
  }
  void Watch(double seconds) {
    for (double t = 0; t < seconds; t += 0.25) {
      app.RunSeconds(0.25);
      Pump(1);
    }
  }
  void CloseVideo() {
    ASSERT_NE(VideoSequence::current(), nullptr);
    Click("AdVideo/btnClose");
    Pump(3);
  }
  // Names (and the one parameter) of the analytics events logged so far.
  std::vector<std::pair<std::string, std::string>> Events() {
    LocalAnalytics::Get().WaitIdle();
    std::vector<std::pair<std::string, std::string>> out;
    std::ifstream f(app.dataDir() + "/analytics.jsonl");
    for (std::string line; std::getline(f, line);) {
      auto j = nlohmann::json::parse(line);
      if (j.contains("name")) out.emplace_back(j["name"], j.value("value", ""));
    }
    return out;
  }
  int CountEvent(const std::string& name) {
    int n = 0;
    for (auto& [event, value] : Events()) n += event == name;
    return n;
  }
  std::string EventValue(const std::string& name) {
    for (auto& [event, value] : Events())
      if (event == name) return value;
    return "<none>";
  }
};
