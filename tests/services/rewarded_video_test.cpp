/*
 * Plays rewarded videos through the service from offer to payment, over the primary network and
 * the alternate one that replaces it after a failure. Start synchronises the clock, initialises
 * the service and loads a video; ShowReward opens it, Watch lets time pass and CloseVideo ends it.
 * Pump settles the networks' threads before each frame, so their answers arrive in a known frame.
 * Derived fixtures add their fault settings in BuildMore, before Start. The tests share the static
 * state of DataManager and AdMobControl, which holds gold, counts and flags.
 */
#include <gtest/gtest.h>

#include "rewarded_video_fixture.h"

using primary_ads::RewardedAd;

TEST_F(RewardedVideoTest, NothingIsOfferedBeforeTheClockHasSynchronised) {
  // Start is not called, so the service has not been initialised. Ten settled frames would be
  // enough for a video to load if it had.
  Pump(10);
  EXPECT_FALSE(ads()->IsRewardLoaded(true));
  EXPECT_FALSE(ads()->ShowReward(true));
  EXPECT_EQ(VideoSequence::current(), nullptr);
}

TEST_F(RewardedVideoTest, AWatchedVideoMutesPaysTwoHundredOnceAndLoadsTheNext) {
  // Both the real and the displayed gold are set, so that the later counting up has a known
  // beginning.
  DataManager::UserGold = 1000;
  DataManager::UserGoldView = 1000;
  Start();
  ASSERT_TRUE(ads()->IsRewardLoaded(true));
  ASSERT_TRUE(ads()->ShowReward(true));
  EXPECT_FALSE(ads()->ShowReward(true));  // a second show while the first runs
  EXPECT_TRUE(AdMobControl::rewardShowing);
  // The overlay does not exist yet when ShowReward returns, so frames are needed before it is
  // inspected.
  Pump(2);
  ASSERT_NE(VideoSequence::current(), nullptr);
  EXPECT_EQ(AudioListener::volume(), 0.f);
  Text* countdown = VideoSequence::current()->gameObject()->FindChild("countdown")->GetComponent<Text>();
  EXPECT_EQ(countdown->text, "Reward in 2 s");
  EXPECT_TRUE(VideoSequence::current()->gameObject()->FindChild("btnClose")->activeSelf());

  // The fixture's videos last two seconds, so 2.5 seconds end inside the end card and before the
  // overlay closes by itself.
  Watch(2.5);  // to the end card
  // Earning and paying are separate steps: the flag is set when the video has played to its end,
  // the gold follows on closing.
  EXPECT_TRUE(AdMobControl::rewardEarned);
  EXPECT_EQ(DataManager::UserGold, 1000);  // paid when the video closes
  CloseVideo();
  EXPECT_FALSE(AdMobControl::rewardShowing);
  EXPECT_EQ(AudioListener::volume(), 1.f);
  EXPECT_EQ(DataManager::UserGold, 1200);
  EXPECT_EQ(DataManager::reward_watch_count, 1);
  ASSERT_TRUE(PopupWindow::isActive());
  EXPECT_THAT(popup->txt->text, ::testing::HasSubstr("<b>200G</b>"));
  // The event's value names the adapter that delivered the video.
  EXPECT_EQ(EventValue("RewardAdOpening"), "LocalHouseReelAdapter");

  // A duplicate end of the same video pays nothing more.
  ads()->OnEndReward(true);
  Pump(2);
  EXPECT_EQ(DataManager::UserGold, 1200);
  EXPECT_EQ(DataManager::reward_watch_count, 1);
  EXPECT_TRUE(ads()->IsRewardLoaded(true));  // the next one is loaded ahead

  // The gold line then counts the 200 up in 45 steps.
  EXPECT_FLOAT_EQ(DataManager::UserGoldView, 1000);
  // 200 / 45 is about 4.44 gold per step.
  EXPECT_NEAR(DataManager::UserGoldViewStep, 200.f / 45, 1e-3);
}

// Both networks, the alternate one reached by a failed first load of the primary.
class EitherNetwork : public RewardedVideoTest, public ::testing::WithParamInterface<bool> {
 protected:
  // The base version runs first because it builds the services and sets the common ad settings.
  // The fault is added before Start triggers the first load.
  void BuildMore() override {
    RewardedVideoTest::BuildMore();
    if (GetParam()) Settings::Get().ads["primary.fail_load"] = "true";
  }
};
INSTANTIATE_TEST_SUITE_P(Networks, EitherNetwork, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Alternate" : "Primary"; });

TEST_P(EitherNetwork, AVideoClosedEarlyPaysNothingAndTheNextIsRequested) {
  DataManager::UserGold = 500;
  Start();
  // Confirms that the parameter really selected the network; otherwise both runs could test the
  // primary one.
  ASSERT_EQ(AdMobControl::useAlternateAds, GetParam());
  ASSERT_TRUE(ads()->ShowReward(true));
  EXPECT_FALSE(ads()->ShowReward(true));
  // One second is half of the video, so closing it now comes before the reward is earned.
  Watch(1);
  EXPECT_EQ(AudioListener::volume(), 0.f);
  CloseVideo();
  EXPECT_FALSE(AdMobControl::rewardShowing);
  EXPECT_EQ(AudioListener::volume(), 1.f);
  EXPECT_EQ(DataManager::UserGold, 500);
  EXPECT_EQ(DataManager::reward_watch_count, 0);
  EXPECT_FALSE(PopupWindow::isActive());
  Pump(2);
  EXPECT_TRUE(ads()->IsRewardLoaded(true));
  // This event belongs to the alternate network; the primary one closes without it.
  EXPECT_EQ(CountEvent("AlternateAdRewardClose"), GetParam() ? 1 : 0);
}

TEST_P(EitherNetwork, AVideoThatEndsByItselfPays) {
  Start();
  ASSERT_TRUE(ads()->ShowReward(true));
  // Two seconds of video, then the end card, then half a second of margin. Nothing is clicked.
  Watch(2 + VideoSequence::END_CARD_SECONDS + 0.5);
  EXPECT_EQ(VideoSequence::current(), nullptr);
  EXPECT_FALSE(AdMobControl::rewardShowing);
  // Gold starts at zero here, so the total equals the one reward.
  EXPECT_EQ(DataManager::UserGold, AdMobControl::REWARD_GOLD);
  EXPECT_EQ(DataManager::reward_watch_count, 1);
  EXPECT_TRUE(PopupWindow::isActive());
}

// The daily limit: the tenth video of the day is offered, counted, and the last one.
class DailyLimit : public RewardedVideoTest, public ::testing::WithParamInterface<std::pair<int, std::string>> {};
// The tank's day counts from 1: a start today is day 1 and a start nine days ago is day 10.
INSTANTIATE_TEST_SUITE_P(TankDays, DailyLimit,
                         ::testing::Values(std::make_pair(0, std::string("1")), std::make_pair(9, std::string("10"))),
                         [](const auto& info) { return "TankDay" + info.param.second; });

TEST_P(DailyLimit, TheTenthVideoLogsDailyLimitReachedOnceWithTheTanksDay) {
  const auto& [daysAgo, day] = GetParam();
  // currentDate is needed for the dates below, so the clock is set before Start, which then sets
  // the same date again.
  Synchronise();
  DataManager::start_time = TrustedTime::currentDate().AddDays(-daysAgo);
  // The count belongs to this date. With another day here the 9 would be reset to 0 and the limit
  // would not be reached.
  DataManager::reward_watch_date = TrustedTime::currentDate();
  DataManager::reward_watch_count = 9;
  Start();
  ASSERT_TRUE(ads()->IsRewardLoaded(true));
  ASSERT_TRUE(ads()->ShowReward(true));
  Watch(2.5);
  CloseVideo();
  EXPECT_EQ(DataManager::reward_watch_count, 10);
  EXPECT_EQ(CountEvent("DailyLimitReached"), 1);
  EXPECT_EQ(EventValue("DailyLimitReached"), day);
  Pump(3);
  // With true the daily limit is checked as well; with false the answer tells just whether a video
  // is loaded.
  EXPECT_FALSE(ads()->IsRewardLoaded(true));  // loaded, but over the limit
  EXPECT_TRUE(ads()->IsRewardLoaded(false));
  EXPECT_FALSE(ads()->ShowReward(true));
  // The next calendar day starts counting again.
  TrustedTime::ntpDate = TrustedTime::ntpDate.AddDays(1);
  EXPECT_TRUE(ads()->IsRewardLoaded(true));
  // No frame has run since the date moved, so IsRewardLoaded itself noticed the new day and
  // cleared the count.
  EXPECT_EQ(DataManager::reward_watch_count, 0);

  // A lower limit arriving later stops the offers at once and leaves the count alone.
  DataManager::reward_watch_count = 2;
  // The count must be below the limit: 2 of 3 still allows an offer, 2 of 2 does not. No frame or
  // reload is needed for the change to count.
  DataManager::RewardMaxCount = 3;
  EXPECT_TRUE(ads()->IsRewardLoaded(true));
  DataManager::RewardMaxCount = 2;
  EXPECT_FALSE(ads()->IsRewardLoaded(true));
  EXPECT_EQ(DataManager::reward_watch_count, 2);
}

// A failing primary network: every way of failing moves the run to the alternate network, whose placement
// then makes the offer pressable.
struct PrimaryFault {
  // The first two are an entry for the ad settings, the last two the analytics event and the value
  // expected from it.
  std::string key, value, event, message;
  double waitSeconds;  // game time before the fault shows
};
// GoogleTest finds this function by the argument's type and prints the case as key=value when a
// test fails, instead of its raw bytes.
void PrintTo(const PrimaryFault& f, std::ostream* os) { *os << f.key << '=' << f.value; }
class PrimaryFailure : public RewardedVideoTest, public ::testing::WithParamInterface<PrimaryFault> {
 protected:
  void BuildMore() override {
    RewardedVideoTest::BuildMore();
    Settings::Get().ads[GetParam().key] = GetParam().value;
  }
};
// A wait of 0 marks faults that show within the frames pumped by Start. The two "hang" rows get no
// answer, so they end by a timeout of the service.
INSTANTIATE_TEST_SUITE_P(
    Faults, PrimaryFailure,
    ::testing::Values(PrimaryFault{"primary.fail_load", "true", "RewardedAdFailedToLoad", "No fill.", 0},
                      PrimaryFault{"primary.unit_id", "my-unit", "RewardedAdFailedToLoad", "Invalid ad unit id.", 0},
                      PrimaryFault{"primary.fail_load", "hang", "RewardedAdFailedToLoad", "load timed out",
                                   AdMobControl::LOAD_TIMEOUT},
                      PrimaryFault{"primary.fail_init", "hang", "RewardedAdFailedToLoad", "initialisation timed out",
                                   AdMobControl::INIT_TIMEOUT},
                      PrimaryFault{"primary.fail_init", "true", "RewardedAdFailedToLoad", "initialisation failed", 0}),
    [](const auto& info) { return "Case" + std::to_string(info.index); });

TEST_P(PrimaryFailure, SwitchesToTheAlternateNetworkForTheRun) {
  Start();
  // Until the timeout has passed the service neither switches nor offers a video. The extra 0.1
  // seconds carry the time just beyond the limit.
  if (GetParam().waitSeconds > 0) {
    EXPECT_FALSE(AdMobControl::useAlternateAds);
    EXPECT_FALSE(ads()->IsRewardLoaded(true));
    app.RunSeconds(GetParam().waitSeconds + 0.1);
    Pump(3);
  }
  EXPECT_TRUE(AdMobControl::useAlternateAds);
  // The message differs by cause, although the event has the same name in all five rows.
  EXPECT_EQ(EventValue(GetParam().event), GetParam().message);
  // No game id is configured in these cases, so the built-in one is used.
  EXPECT_EQ(AdAlternateManager::instance()->gameId(), AdAlternateManager::DEFAULT_GAME_ID);
  EXPECT_TRUE(ads()->IsRewardLoaded(true));  // the shop's button is pressable again
  ASSERT_TRUE(ads()->ShowReward(true));
  EXPECT_EQ(CountEvent("RewardAdShowAlternate"), 1);
  app.Step();
  EXPECT_EQ(AudioListener::volume(), 0.f);  // the alternate network mutes at the start
}

TEST_F(RewardedVideoTest, AnInitialisationThatThrowsLeavesTheAlternateNetworkServing) {
  Settings::Get().ads["primary.fail_init"] = "throw";
  // The steps of Start are written out because Init throws here and the exception would otherwise
  // end the test.
  AnalyticsManager::instance()->Initialize();
  Synchronise();
  // The exception reaches the caller, yet the service has to go on: the frames below bring up the
  // alternate network and load its video.
  EXPECT_THROW(AdMobControl::Init(), std::runtime_error);
  Pump(3);
  EXPECT_TRUE(AdMobControl::useAlternateAds);
  EXPECT_TRUE(ads()->IsRewardLoaded(true));
}

// Shows that fail or are never reported end without reward, with the sound back on and the next offer
// possible.
struct ShowFault {
  // The prefix of the key decides which network has to be serving when the show fails.
  std::string key, value;
  double waitSeconds;
};
// Prints a failing case as key=value, found by GoogleTest through the argument's type.
void PrintTo(const ShowFault& f, std::ostream* os) { *os << f.key << '=' << f.value; }
class ShowFailure : public RewardedVideoTest, public ::testing::WithParamInterface<ShowFault> {
 protected:
  void BuildMore() override {
    RewardedVideoTest::BuildMore();
    // A key that begins with "alternate" takes effect only when that network serves, so the
    // primary's load is made to fail first.
    if (GetParam().key.rfind("alternate", 0) == 0) Settings::Get().ads["primary.fail_load"] = "true";
    Settings::Get().ads[GetParam().key] = GetParam().value;
  }
};
// Rows with a wait are shows whose end is never reported; SHOW_TIMEOUT has to end them.
INSTANTIATE_TEST_SUITE_P(Faults, ShowFailure,
                         ::testing::Values(ShowFault{"primary.fail_show", "true", 0},
                                           ShowFault{"primary.fail_show", "hang", AdMobControl::SHOW_TIMEOUT},
                                           ShowFault{"alternate.fail", "true", 0},
                                           ShowFault{"alternate.fail", "error", 0},
                                           ShowFault{"alternate.fail", "hang", AdMobControl::SHOW_TIMEOUT}),
                         [](const auto& info) { return "Case" + std::to_string(info.index); });

TEST_P(ShowFailure, EndsWithoutRewardAndRestoresTheSound) {
  DataManager::UserGold = 100;
  Start();
  // A known volume before the show, so the final 1 means restored sound.
  AudioListener::SetVolume(1);
  // ShowReward still returns true in these cases: the failure becomes known later, during the
  // pumped frames or at the timeout.
  ASSERT_TRUE(ads()->ShowReward(true));
  Pump(3);
  if (GetParam().waitSeconds > 0) {
    // While the network stays silent the show counts as running, so the flag must not drop before
    // the timeout.
    EXPECT_TRUE(AdMobControl::rewardShowing);
    app.RunSeconds(GetParam().waitSeconds + 0.1);
    Pump(3);
  }
  EXPECT_FALSE(AdMobControl::rewardShowing);
  EXPECT_EQ(AudioListener::volume(), 1.f);
  EXPECT_EQ(DataManager::UserGold, 100);
  EXPECT_EQ(DataManager::reward_watch_count, 0);
  EXPECT_FALSE(PopupWindow::isActive());
  Pump(3);
  // A failed show uses up its video, and the frames before this give the replacement time to load.
  EXPECT_TRUE(ads()->IsRewardLoaded(true));
}

TEST_F(RewardedVideoTest, AlternateListenerCallsChangeNothingUntilTheMainLoopRunsThem) {
  Settings::Get().ads["primary.fail_load"] = "true";
  Start();
  ASSERT_TRUE(ads()->ShowReward(true));
  Pump(2);
  // Called directly because Click and CloseVideo both step frames, which would run the queued call
  // too early for the checks below.
  VideoSequence::current()->OnClickClose();
  alternate_ads::Advertisement::WaitIdle();  // the network has raised "finished" on its thread
  EXPECT_TRUE(AdMobControl::rewardShowing);
  // The network's report sits in the queue, and the flag changes only when the next frame runs it.
  EXPECT_GT(MainLoopQueue::pending(), 0u);
  app.Step();
  EXPECT_FALSE(AdMobControl::rewardShowing);
}

TEST_F(RewardedVideoTest, BadIdsAreReportedWithoutTheIdsThemselves) {
  // A bad unit id makes the primary fail and a bad game id then stops the alternate, so neither
  // network can offer a video. Both ids contain "secret", so one search finds either of them.
  Settings::Get().ads["primary.unit_id"] = "secret-unit";
  Settings::Get().ads["alternate.game_id"] = "secret-game";
  Start();
  EXPECT_TRUE(AdMobControl::useAlternateAds);
  EXPECT_EQ(EventValue("AlternateAdError"), "Invalid game id.");
  EXPECT_FALSE(ads()->IsRewardLoaded(true));
  EXPECT_FALSE(ads()->ShowReward(true));
  // The ids must be absent from the analytics file and from the log, as the failure could be
  // reported in both.
  const std::string events = ReadFile(app.dataDir() + "/analytics.jsonl");
  EXPECT_EQ(events.find("secret"), std::string::npos);
  for (const auto& line : app.logLines()) EXPECT_EQ(line.find("secret"), std::string::npos) << line;
}

// Every text of the video's overlay in the player's language, the end card's countdown on one line.
TEST_F(RewardedVideoTest, TheOverlaySpeaksThePlayersLanguage) {
  const struct {
    const char* language;
    const char* countdown;
    const char* close;
    const char* label;
    const char* variety;
    const char* earned;
  } cases[] = {
      {"ja", "あと2秒で報酬", "とじる", "広告 · メイン広告ネットワーク", "31品種中 1番目",
       "報酬を獲得　3秒後に閉じます"},
      {"en", "Reward in 2 s", "Close", "Ad · primary network", "variety 1 of 31", "Reward earned · closes in 3"},
  };
  // Started once for both languages; the second round uses the video loaded after the first one
  // closed.
  Start();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.language);
    // Set before the show, so the overlay is built in this language.
    DataManager::language = c.language;
    ASSERT_TRUE(ads()->IsRewardLoaded(true));
    ASSERT_TRUE(ads()->ShowReward(true));
    Pump(2);
    ASSERT_NE(VideoSequence::current(), nullptr);
    GameObject* overlay = VideoSequence::current()->gameObject();
    // Returns the component and not its string, because the layout is needed as well.
    auto text = [&](const char* path) { return overlay->FindChild(path)->GetComponent<Text>(); };
    EXPECT_EQ(text("countdown")->text, c.countdown);
    EXPECT_EQ(text("btnClose/Text")->text, c.close);
    EXPECT_EQ(text("label")->text, c.label);
    EXPECT_THAT(text("caption")->text, ::testing::HasSubstr(c.variety));
    // Half a second into the end card, where the remaining time is still shown as 3.
    Watch(2.5);
    EXPECT_EQ(text("countdown")->text, c.earned);
    EXPECT_EQ(text("countdown")->layout().lineCount, 1);
    CloseVideo();
    app.RunSeconds(0.4);
    // The first video pays and opens this popup, which is dismissed before the next round.
    Click("PopupWindow/window/btnOK");  // the reward popup
    Watch(1);                           // the next video loads
  }
}
