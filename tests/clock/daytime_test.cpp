// The Daytime fallback against a real TCP peer on loopback, with the NTP servers silent.
#include <gtest/gtest.h>

#include "clock/time_server.h"
#include "core/wall_clock.h"
#include "support/test_app.h"
#include "support/time_peers.h"
#include "support/wait.h"

namespace {
// One answer of the Daytime peer and whether it should set the clock. The line is what the peer is
// given to send; it goes unused when the port refuses, as no peer is started then.
struct DaytimeCase {
  const char* name;
  std::string line;
  bool synced;
  bool refused = false;  // the port refuses connections
};

// gtest finds this by name and prints the case's name instead of its raw contents.
void PrintTo(const DaytimeCase& c, std::ostream* os) {
  *os << c.name;
}

class DaytimeFallback : public ::testing::TestWithParam<DaytimeCase> {};
}  // namespace

TEST_P(DaytimeFallback, Answer) {
  TestApp app;
  WallClock::SetUtcOffsetSeconds(-5 * 3600);
  // Each case has to sit out the silent NTP server before the fallback is tried, so short timeouts
  // keep the suite quick.
  TimeServer::udpTimeoutMs = 100;
  TimeServer::daytimeTimeoutMs = 300;
  ScriptedNtpPeer silent;
  std::unique_ptr<DaytimePeer> peer;
  if (!GetParam().refused) {
    peer = std::make_unique<DaytimePeer>(GetParam().line);
    TimeServer::daytimeServer = peer->address();
  } else {
    TimeServer::daytimeServer = "127.0.0.1:" + std::to_string(ClosedTcpPort());
  }
  TimeServer::serverList = {silent.address()};
  TimeServer* clock = nullptr;
  app.scene().Build([&] { clock = GameObject::Create("clock")->AddComponent<TimeServer>(); });
  app.Step();
  clock->SyncDate();
  ASSERT_TRUE(WaitFor([&] { return !clock->requesting(); })) << "the clock's worker never finished";
  app.Step();

  EXPECT_TRUE(TimeServer::nistTried);
  EXPECT_EQ(TimeServer::succeeded, GetParam().synced);
  if (GetParam().synced) {
    // Adding 3 - 5 hours gives -2, so the expected local time is 22:04:05 on the day before the
    // UTC date.
    const DateTime local = RecentUtc().AddHours(3 - 5).AddMinutes(4).AddSeconds(5);  // 03:04:05 UTC at UTC-5
    EXPECT_EQ(TimeServer::ntpDate, local);
    EXPECT_TRUE(app.Logged("TCP SYNCED Server=" + local.ToString() + " Local="));
  } else {
    EXPECT_TRUE(app.Logged("NTP時刻取得できず retryInterval=3"));
  }
  // The offset outlives this test's objects, so it is put back for the tests that run after it.
  WallClock::SetUtcOffsetSeconds(std::nullopt);
}

// Only a well-formed, healthy and recent line synchronises. Empty and Refused differ in the
// connection: the first reaches a peer that has no text to send, the second finds a closed port.
INSTANTIATE_TEST_SUITE_P(
    Peers, DaytimeFallback,
    ::testing::Values(DaytimeCase{"Nist", NistLine(RecentUtc().AddSeconds(3 * 3600 + 4 * 60 + 5)), true},
                      DaytimeCase{"Unhealthy", NistLine(RecentUtc(), 4), false},
                      DaytimeCase{"TooOld", "\n59946 23-01-02 03:04:05 00 0 0 512.3 UTC(NIST) * \n", false},
                      DaytimeCase{"Malformed", "Mon Jan  2 03:04:05 2023\r\n", false}, DaytimeCase{"Empty", "", false},
                      DaytimeCase{"Refused", "", false, true}),
    [](const auto& info) { return std::string(info.param.name); });
