// The trusted clock against a real NTP server: chronyd on a free loopback port.
#include <gtest/gtest.h>

#include "clock/time_server.h"
#include "core/wall_clock.h"
#include "support/test_app.h"
#include "support/time_peers.h"
#include "support/wait.h"

TEST(ChronyPeer, SynchronisesToServerTimeAndIgnoresDeviceClock) {
  if (!ChronyServer::Available()) GTEST_SKIP() << "chronyd is not installed (scripts/setup --dev unpacks it)";
  TestApp app;
  ChronyServer chrony(app.dataDir());
  ASSERT_TRUE(chrony.ready()) << "chronyd did not start serving on " << chrony.address();

  TimeServer::serverList = {chrony.address()};
  TimeServer* clock = nullptr;
  app.scene().Build([&] { clock = GameObject::Create("clock")->AddComponent<TimeServer>(); });
  WallClock::SetOffsetSeconds(-40 * 86400.0);  // the player moved the device clock back
  app.Step();
  clock->SyncDate();
  ASSERT_TRUE(WaitFor([&] { return !clock->requesting(); })) << "the clock's worker never finished";
  app.Step();

  ASSERT_TRUE(TimeServer::succeeded);
  EXPECT_TRUE(app.Logged("UDP SYNCED Server="));
  WallClock::SetOffsetSeconds(0);
  const double offBy = (TimeServer::currentDate() - DateTime::Now()).TotalSeconds();
  EXPECT_LT(std::abs(offBy), 2.0);  // chrony serves this machine's clock
  WallClock::SetOffsetSeconds(7 * 86400.0);
  EXPECT_LT(std::abs((TimeServer::currentDate() - DateTime::Now()).TotalDays() + 7), 0.001);
}
