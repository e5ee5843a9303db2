// The rewarded-video service starts with the trusted clock's first successful synchronisation.
#include <gtest/gtest.h>

#include <thread>

#include "clock/time_server.h"
#include "rewarded_video_fixture.h"
#include "support/time_peers.h"
#include "support/wait.h"

namespace {

class AdInitTest : public RewardedVideoTest, public ::testing::WithParamInterface<bool> {
 protected:
  void BuildMore() override {
    RewardedVideoTest::BuildMore();
    if (GetParam()) Settings::Get().ads["primary.fail_init"] = "throw";
    // The start-up attempt finds nobody on loopback.
    TimeServer::serverList = {"127.0.0.1:9"};
    TimeServer::udpTimeoutMs = 150;
    TimeServer::daytimeServer = "127.0.0.1:" + std::to_string(ClosedTcpPort());
    TimeServer::daytimeTimeoutMs = 100;
    clock = manager->gameObject()->AddComponent<TimeServer>();
    GameObject* notice = GameObject::Create("netErrorText", manager->gameObject());
    notice->SetActive(false);
    clock->errorNotice = notice;
  }
  TimeServer* clock = nullptr;
};
INSTANTIATE_TEST_SUITE_P(Start, AdInitTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Throws" : "Succeeds"; });
}  // namespace

TEST_P(AdInitTest, TheFirstSynchronisationStartsTheVideosAndAFailedStartIsReported) {
  auto finish = [&] {
    EXPECT_TRUE(WaitFor([&] { return !clock->requesting(); })) << "the clock's worker never finished";
    app.Step();
  };
  finish();  // the start-up attempt, against servers that are not there
  ScriptedNtpPeer peer([](const std::vector<uint8_t>&) { return NtpAnswer(NtpSeconds(RecentUtc()), 0); });
  TimeServer::serverList = {peer.address()};
  AnalyticsManager::instance()->Initialize();
  LocalAnalytics::Get().WaitIdle();
  EXPECT_FALSE(ads()->IsRewardLoaded(true));
  clock->SyncDate();
  finish();
  ASSERT_TRUE(TimeServer::succeeded);
  Pump(4);
  EXPECT_EQ(EventValue("Exception"), GetParam() ? "AdMobInitFailed" : "<none>");
  EXPECT_EQ(AdMobControl::useAlternateAds, GetParam());
  EXPECT_TRUE(ads()->IsRewardLoaded(true));  // from the alternate network when the primary could not start
}
