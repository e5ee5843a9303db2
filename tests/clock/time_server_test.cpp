/*
 * Runs the game's clock component through start-up, failure and recovery against scripted peers on
 * the local machine. Build creates the scene, the sync begins on the second frame, a worker waits
 * for the network in real time, and Finish lets it end and steps the frame that takes up its
 * result. Game time moves by stepped frames, which is how waits of an hour are tested quickly. The
 * settings are static in TimeServer and WallClock, so SetUp sets them afresh for each test;
 * outcomes are read from static results, component state and counted log lines.
 */
#include "clock/time_server.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <thread>

#include "core/wall_clock.h"
#include "platform/engine/time.h"
#include "screens/ui_manager.h"
#include "state/data_manager.h"
#include "support/test_app.h"
#include "support/time_peers.h"
#include "support/wait.h"

namespace {
// Midnight UTC after this build: answers must not be older than the program.
const DateTime RECENT = RecentUtc();
const uint32_t NTP_RECENT = NtpSeconds(RECENT);

// Ignores the request and leaves the nonce out: the peer copies it into the answer unless a test
// switches that off, which is what makes these replies acceptable.
ScriptedNtpPeer::Reply Answer(uint32_t seconds, uint32_t fraction) {
  return [=](const std::vector<uint8_t>&) { return NtpAnswer(seconds, fraction); };
}

class TimeServerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Nine hours off UTC, so a forgotten conversion between UTC and local time shows up in the
    // compared dates.
    WallClock::SetUtcOffsetSeconds(9 * 3600);
    TimeServer::udpTimeoutMs = 150;
    TimeServer::daytimeTimeoutMs = 100;
    // Nothing listens on this port, so the daytime fallback yields no time unless a test supplies
    // a peer.
    TimeServer::daytimeServer = "127.0.0.1:" + std::to_string(ClosedTcpPort());
  }
  void TearDown() override { WallClock::SetUtcOffsetSeconds(std::nullopt); }

  // Peers, timeouts and the daytime server have to be set before this, since the first attempt
  // uses them on the second frame.
  void Build(std::vector<std::string> servers) {
    TimeServer::serverList = std::move(servers);
    app.scene().Build([&] {
      GameObject* go = GameObject::Create("UIManager");
      go->AddComponent<UIManager>();
      clock = go->AddComponent<TimeServer>();
      notice = GameObject::Create("netErrorText", go);
      notice->SetActive(false);
      clock->errorNotice = notice;
      clock->menu = [this] { ++relayouts; };
    });
  }
  // Lets the worker finish in real time without advancing game time, then runs the frame that reads it.
  void Finish() {
    ASSERT_TRUE(WaitFor([&] { return !clock->requesting(); })) << "the clock's worker never finished";
    app.Step();
  }
  // Game seconds from now until the next attempt starts.
  double NextAttemptAfter(double maxSeconds = 4000) {
    // Call this right after Finish: the retry was scheduled in that frame, so the difference is
    // the whole wait. The default limit lies above the longest interval of 3600 s.
    const double from = Time::time();
    const int attempts = app.CountLogged("Start SyncDate");
    EXPECT_TRUE(app.RunUntil([&] { return app.CountLogged("Start SyncDate") > attempts; }, maxSeconds));
    return Time::time() - from;
  }

  TestApp app;
  TimeServer* clock = nullptr;
  GameObject* notice = nullptr;
  int relayouts = 0;
};
}  // namespace

TEST_F(TimeServerTest, FirstSyncOnSecondFrameTrustsServerOverDeviceClock) {
  ScriptedNtpPeer peer(Answer(NTP_RECENT, 1u << 31));
  // Both entries lead to the same peer, so the later attempt meets it whichever one it picks.
  Build({peer.address(), peer.address()});

  app.Step();
  EXPECT_FALSE(app.Logged("Start SyncDate"));
  EXPECT_FALSE(UIManager::IsInited());
  // Until synced, the device clock, moved or not.
  EXPECT_LT(std::abs((TimeServer::currentDate() - DateTime::Now()).TotalSeconds()), 1.0);
  WallClock::SetOffsetSeconds(2 * 86400);
  EXPECT_LT(std::abs((TimeServer::currentDate() - DateTime::Now()).TotalSeconds()), 1.0);
  WallClock::SetOffsetSeconds(0);
  app.Step();
  EXPECT_TRUE(app.Logged("resolutionChanged"));
  EXPECT_TRUE(app.Logged("Start SyncDate isRunning=False succeeded=False time="));
  EXPECT_TRUE(UIManager::IsInited());
  Finish();

  // A version-1 client request whose Transmit Timestamp carries a nonce.
  const std::vector<uint8_t> request = peer.lastRequest();
  ASSERT_EQ(request.size(), 48u);
  EXPECT_EQ(request[0], 0x0B);
  EXPECT_EQ(std::count(request.begin() + 1, request.begin() + 40, 0), 39);
  EXPECT_NE(std::count(request.begin() + 40, request.end(), 0), 8);
  ASSERT_TRUE(TimeServer::succeeded);
  EXPECT_EQ(TimeServer::ntpDate, RECENT.AddHours(9).AddMilliseconds(500));  // UTC+9
  EXPECT_TRUE(app.Logged("UDP SYNCED Server=" + RECENT.AddHours(9).ToString() + " Local="));
  EXPECT_TRUE(app.Logged("CheckGrowUp showPopup=True"));
  EXPECT_GE(DataManager::start_time.Get(), TimeServer::ntpDate);  // the tank's first day, from the server
  EXPECT_LT(DataManager::start_time.Get(), TimeServer::ntpDate.AddSeconds(1));
  EXPECT_FALSE(notice->activeSelf());
  EXPECT_EQ(relayouts, 1);
  EXPECT_TRUE(clock->hourlyCheckRunning());

  // Moving the device clock moves nothing; real time passing (also in the background) does.
  const DateTime trusted = TimeServer::currentDate();
  WallClock::SetOffsetSeconds(3 * 86400 + 1234);
  // Exact equality: after a sync the time is the server's answer plus elapsed time, and the device
  // clock has no part in it.
  EXPECT_EQ(TimeServer::currentDate(), trusted);
  app.AdvanceRealTime(90);
  EXPECT_EQ(TimeServer::currentDate(), trusted.AddSeconds(90));

  // A later failed attempt keeps the trusted clock running and the notice hidden.
  peer.SetReply({});
  clock->SyncDate();
  Finish();
  EXPECT_TRUE(TimeServer::succeeded);
  EXPECT_FALSE(notice->activeSelf());
  EXPECT_GE(TimeServer::currentDate(), trusted.AddSeconds(90));
  EXPECT_LE(TimeServer::currentDate(), trusted.AddSeconds(90.1));
}

// One row of the table below. The defaults describe a well-behaved peer, which answers once from
// its own port with the nonce filled in, so a row states only what it changes.
struct BadAnswer {
  const char* name;
  ScriptedNtpPeer::Reply reply;
  bool fromOtherPort = false;
  bool echoNonce = true;
  int copies = 1;
};

// GoogleTest calls this to print the parameter; without it a failure would show the raw bytes of
// the struct.
void PrintTo(const BadAnswer& b, std::ostream* os) {
  *os << b.name;
}

class TimeServerBadAnswer : public TimeServerTest, public ::testing::WithParamInterface<BadAnswer> {};

TEST_P(TimeServerBadAnswer, IsNoAnswer) {
  ScriptedNtpPeer peer(GetParam().reply, GetParam().fromOtherPort);
  peer.SetEchoNonce(GetParam().echoNonce);
  peer.SetCopies(GetParam().copies);
  Build({peer.address()});
  app.Step(2);
  Finish();
  EXPECT_EQ(peer.requests(), 1);
  EXPECT_FALSE(TimeServer::succeeded);
  EXPECT_EQ(TimeServer::ntpDate, DateTime());
  EXPECT_TRUE(notice->activeSelf());
  EXPECT_TRUE(app.Logged("NTP時刻取得できず retryInterval=3"));
  EXPECT_FALSE(app.Logged("SYNCED"));
  EXPECT_FALSE(std::filesystem::exists(app.dataDir() + "/PondrelData.svk"));  // no first day stored
  EXPECT_LE(app.CountLogged("NTP: ignored"), 2);                              // a flood is told in two lines
}

INSTANTIATE_TEST_SUITE_P(
    Datagrams, TimeServerBadAnswer,
    ::testing::Values(
        BadAnswer{"Short",
                  [](const std::vector<uint8_t>&) {
                    auto d = NtpAnswer(NTP_RECENT, 0);
                    d.resize(47);
                    return d;
                  }},
        BadAnswer{"KissOfDeath", [](const std::vector<uint8_t>&) { return NtpAnswer(NTP_RECENT, 0, 4, 0); }},
        BadAnswer{"ZeroTimestamp", [](const std::vector<uint8_t>&) { return NtpAnswer(0, 0); }},
        BadAnswer{"ClientMode", [](const std::vector<uint8_t>&) { return NtpAnswer(NTP_RECENT, 0, 3); }},
        BadAnswer{"FromAnotherPort", Answer(NTP_RECENT, 0), true}, BadAnswer{"Silent", {}},
        BadAnswer{"LeapIndicator3", [](const std::vector<uint8_t>&) { return NtpAnswer(NTP_RECENT, 0, 4, 2, 0, 3); }},
        BadAnswer{"Stratum16", [](const std::vector<uint8_t>&) { return NtpAnswer(NTP_RECENT, 0, 4, 16); }},
        BadAnswer{"Version0", [](const std::vector<uint8_t>&) { return NtpAnswer(NTP_RECENT, 0, 4, 2, 0, 0, 0); }},
        BadAnswer{"OneSecondAfter1900", Answer(1, 0)},
        BadAnswer{"RandomBytesInServerMode",
                  [](const std::vector<uint8_t>&) {
                    std::vector<uint8_t> d(48);
                    for (size_t i = 0; i < d.size(); ++i) d[i] = static_cast<uint8_t>(i * 151 + 7);
                    d[0] = 0x24, d[1] = 3;  // version 4, server, stratum 3: only the origin is wrong
                    // Big-endian seconds in bytes 40 to 43, a recent time, so age cannot be the
                    // reason for the refusal. The row also turns the nonce echo off, or the peer
                    // would put the right origin in.
                    for (int i = 0; i < 4; ++i) d[40 + i] = static_cast<uint8_t>(NTP_RECENT >> (24 - 8 * i));
                    return d;
                  },
                  false, false},
        BadAnswer{"FloodFromAnotherPort", Answer(NTP_RECENT, 0), true, true, 3000}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TimeServerTest, SilentServersRetryDoublingAlternateAndFallBackOnce) {
  ScriptedNtpPeer first, second;
  DaytimePeer daytime(NistLine(RECENT, 1));  // unhealthy
  TimeServer::daytimeServer = daytime.address();
  Build({first.address(), second.address()});
  app.Step(2);
  Finish();
  EXPECT_EQ(first.requests(), 1);
  EXPECT_EQ(daytime.connections(), 1);
  EXPECT_TRUE(notice->activeSelf());

  for (double expected : {3.0, 6.0, 12.0, 24.0}) {
    // A retry can start only on a frame, so it may be off by one frame of 1/30 s.
    EXPECT_NEAR(NextAttemptAfter(), expected, 1.0 / 30 + 1e-6);
    Finish();
  }
  EXPECT_TRUE(app.Logged("SyncDateRetry 6"));
  EXPECT_TRUE(app.Logged("NTP時刻取得できず retryInterval=24"));
  // Five attempts in turn: the first server gets numbers 1, 3 and 5, the second 2 and 4.
  EXPECT_EQ(first.requests(), 3);
  EXPECT_EQ(second.requests(), 2);
  EXPECT_EQ(daytime.connections(), 1);  // once per run
  EXPECT_FALSE(TimeServer::succeeded);
  EXPECT_TRUE(notice->activeSelf());
}

TEST_F(TimeServerTest, RetryIntervalStopsGrowingAtOneHour) {
  ScriptedNtpPeer silent;
  Build({silent.address()});
  app.Step(2);
  Finish();
  // With the attempt above this makes twelve failures. Waits double from 3, so the eleventh is 3 *
  // 2^10 = 3072, and the twelfth would be 6144 but is held at 3600.
  for (int i = 0; i < 11; ++i) {
    NextAttemptAfter();
    Finish();
  }
  EXPECT_EQ(clock->retryInterval(), 3600.f);
  EXPECT_TRUE(app.Logged("NTP時刻取得できず retryInterval=3072"));
  EXPECT_TRUE(app.Logged("NTP時刻取得できず retryInterval=3600"));
}

TEST_F(TimeServerTest, SyncDateWhileRetryWaitsCancelsItAndWhileRunningIsIgnored) {
  ScriptedNtpPeer silent;
  Build({silent.address()});
  app.Step(2);
  clock->SyncDate();  // under way: ignored
  EXPECT_EQ(app.CountLogged("Start SyncDate"), 1);
  Finish();
  EXPECT_TRUE(clock->IsInvoking("SyncDateRetry"));
  clock->SyncDate();
  EXPECT_FALSE(clock->IsInvoking("SyncDateRetry"));
  Finish();
  app.RunSeconds(6.5);  // only the retry scheduled by the second failure, 6 s after it
  // The cancelled retry was due after 3 s, so it would have made this two.
  EXPECT_EQ(app.CountLogged("SyncDateRetry"), 1);
}

TEST_F(TimeServerTest, NetworkComingBackRestartsWithThreeSeconds) {
  ScriptedNtpPeer silent;
  app.device().SetReachability(NetworkReachability::NotReachable);
  Build({silent.address()});
  app.Step(2);
  Finish();
  Finish();  // nothing runs: stay offline for a frame
  EXPECT_TRUE(clock->connectivityPollRunning());
  // The first failure waits 3 s and has already doubled the interval kept for the next one.
  EXPECT_EQ(clock->retryInterval(), 6.f);

  // Shorter than the 3 s wait, so the retry is still pending when the network returns.
  app.RunSeconds(2.5);
  EXPECT_FALSE(app.Logged("connected"));
  app.device().SetReachability(NetworkReachability::ReachableViaLocalAreaNetwork);
  EXPECT_TRUE(app.RunUntil([&] { return app.Logged("connected"); }, 1.05));
  EXPECT_TRUE(clock->requesting());
  EXPECT_FALSE(clock->IsInvoking("SyncDateRetry"));  // the new attempt cancelled the waiting retry
  Finish();
  // One line from the first failure and one from the restarted attempt; without the reset the
  // second would say 6.
  EXPECT_EQ(app.CountLogged("NTP時刻取得できず retryInterval=3"), 2);
}

TEST_F(TimeServerTest, PollEndsOnceSynchronised) {
  ScriptedNtpPeer peer;
  Build({peer.address()});
  app.Step(2);
  Finish();
  ASSERT_TRUE(clock->connectivityPollRunning());
  peer.SetReply(Answer(NTP_RECENT, 0));
  EXPECT_NEAR(NextAttemptAfter(), 3.0, 0.04);
  Finish();
  ASSERT_TRUE(TimeServer::succeeded);
  app.RunSeconds(1.1);
  EXPECT_FALSE(clock->connectivityPollRunning());
}

TEST_F(TimeServerTest, ResumeResynchronisesOnlyAfterStartUp) {
  ScriptedNtpPeer silent;
  Build({silent.address()});
  app.Step();
  // Only one frame has run, so the first sync is still to come and the resume must not start one
  // early.
  app.scene().SendApplicationPause(true);
  app.scene().SendApplicationPause(false);
  EXPECT_TRUE(app.Logged("background resumed"));
  EXPECT_FALSE(app.Logged("Start SyncDate"));

  app.Step();
  Finish();
  ASSERT_EQ(clock->retryInterval(), 6.f);
  ASSERT_TRUE(clock->connectivityPollRunning());
  app.scene().SendApplicationPause(true);
  EXPECT_EQ(app.CountLogged("background resumed"), 1);  // going away does nothing
  app.scene().SendApplicationPause(false);
  EXPECT_FALSE(clock->connectivityPollRunning());
  EXPECT_EQ(app.CountLogged("Start SyncDate"), 2);
  Finish();
  // As after a reconnect, the interval starts again at 3 instead of going on to 6.
  EXPECT_EQ(app.CountLogged("NTP時刻取得できず retryInterval=3"), 2);
}

TEST_F(TimeServerTest, HourlyGrowthCheckAfterEachSuccess) {
  ScriptedNtpPeer peer(Answer(NTP_RECENT, 0));
  Build({peer.address()});
  app.Step(2);
  Finish();
  ASSERT_TRUE(TimeServer::succeeded);
  app.RunSeconds(3599.9);
  EXPECT_FALSE(app.Logged("CheckGrowUp showPopup=False"));
  app.RunSeconds(0.2);
  EXPECT_EQ(app.CountLogged("CheckGrowUp showPopup=False"), 1);

  // A new success restarts the hour.
  app.RunSeconds(1800);
  peer.SetReply(Answer(NTP_RECENT + 86400, 0));
  clock->SyncDate();
  Finish();
  EXPECT_EQ(app.CountLogged("CheckGrowUp showPopup=True"), 2);
  EXPECT_EQ(TimeServer::ntpDate, RECENT.AddDays(1).AddHours(9));
  // 09:00 local time falls on the same calendar day as midnight UTC, so the dates compare equal.
  EXPECT_EQ(DataManager::start_time.Get().Date(), RECENT);  // kept from the first success
  // The old timer would have fired about 1800 s into this run, 3600 s after its last check, so an
  // unchanged count shows that it is gone.
  app.RunSeconds(3599.8);
  EXPECT_EQ(app.CountLogged("CheckGrowUp showPopup=False"), 1);
  app.RunSeconds(0.3);
  EXPECT_EQ(app.CountLogged("CheckGrowUp showPopup=False"), 2);
}

TEST_F(TimeServerTest, DestroyedWhileRequestingDoesNotWaitForTheNetwork) {
  ScriptedNtpPeer silent;
  // Twice the 10 s allowed below, so waiting for the worker's timeout would fail the test. The
  // next SetUp restores the short value.
  TimeServer::udpTimeoutMs = 20'000;
  Build({silent.address()});
  app.Step(2);
  ASSERT_TRUE(clock->requesting());
  const auto start = std::chrono::steady_clock::now();
  GameObject::Destroy(clock->gameObject());
  app.Step();
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
}

TEST_F(TimeServerTest, AFailingStoreDuringTheSyncStillFinishesIt) {
  ScriptedNtpPeer peer(Answer(NTP_RECENT, 1u << 31));
  // A file size limit of one byte while the sync runs: reads work, every store fails (EFBIG).
  struct TinyFiles {
    TinyFiles() {
      // SIGXFSZ ends the process by default; ignored, it leaves the write to fail with EFBIG.
      signal(SIGXFSZ, SIG_IGN);
      getrlimit(RLIMIT_FSIZE, &saved);
      rlimit tiny = saved;
      // Only the soft limit drops: an unprivileged process can raise it again up to the hard
      // limit, which the destructor relies on.
      tiny.rlim_cur = 1;
      setrlimit(RLIMIT_FSIZE, &tiny);
    }
    ~TinyFiles() { setrlimit(RLIMIT_FSIZE, &saved); }
    rlimit saved{};
  };
  {
    // The limit covers the whole process, so it is in force from before Build until the sync is
    // done and lifted before the checks.
    TinyFiles tiny;
    Build({peer.address(), peer.address()});
    app.Step(2);
    Finish();
  }
  ASSERT_TRUE(TimeServer::succeeded);
  EXPECT_TRUE(app.Logged("PondrelData.svk"));  // reported through the log, where the save-error message listens
  EXPECT_FALSE(notice->activeSelf());
  EXPECT_EQ(relayouts, 1);
  EXPECT_TRUE(clock->hourlyCheckRunning());
  EXPECT_FALSE(clock->requesting());
}
