#include "state/care_rules.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

#include "platform/storage/save_file.h"
#include "state_fixture.h"

using CareRulesTest = StateTest;

TEST_F(CareRulesTest, SatietyFallsOverTwoDays) {
  const std::vector<std::pair<double, int>> cases = {{0, 100},  {12, 75}, {12.01, 75}, {24, 50},  {36, 25},
                                                     {47.9, 1}, {48, 0},  {100, 0},    {-5, 100}, {-1e5, 100}};
  for (const auto& [hours, expected] : cases) {
    DataManager::feed_date = now.AddHours(-hours);
    EXPECT_EQ(int(DataManager::satiety_rate), expected) << hours << " h after feeding";
  }
  // Very old dates cannot overflow the percentage.
  DataManager::feed_date = DateTime(2001, 1, 1);
  EXPECT_EQ(int(DataManager::satiety_rate), 0);
}

TEST_F(CareRulesTest, AutomaticFeedingHoldsSatietyAtEighty) {
  DataManager::AutoFeed = 2;
  DataManager::feed_date = now.AddHours(-30);
  EXPECT_EQ(int(DataManager::satiety_rate), 80);
  EXPECT_EQ(Disk().LoadDateTime("feed_date", DateTime()), now.AddHours(-30));  // the read stores nothing
  DataManager::SatietyRate::HoldAutoFeedFloor();
  // 20 x 0.48f is 9.5999994 hours in single precision: the date lands 2 ms short of 9.6 hours.
  const auto autoFed = [this] { return now.AddHours(-9.6).AddMilliseconds(2); };
  EXPECT_EQ(DataManager::feed_date.Get(), autoFed());
  EXPECT_EQ(Disk().LoadDateTime("feed_date", DateTime()), autoFed());
  // Right after the move the rule itself reads 80 (single precision), then it falls again.
  EXPECT_EQ(int(DataManager::satiety_rate), 80);
  SetNow(now.AddHours(2));
  EXPECT_EQ(int(DataManager::satiety_rate), 80);  // would be 76
  DataManager::SatietyRate::HoldAutoFeedFloor();  // moved again
  EXPECT_EQ(DataManager::feed_date.Get(), autoFed());
  DataManager::feed_date = now.AddHours(-4.8);
  DataManager::SatietyRate::HoldAutoFeedFloor();
  EXPECT_EQ(int(DataManager::satiety_rate), 90);  // above the floor nothing moves
  EXPECT_EQ(DataManager::feed_date.Get(), now.AddHours(-4.8));
  // Switched off, the satiety falls from where it was last held.
  DataManager::feed_date = now.AddHours(-40);
  DataManager::SatietyRate::HoldAutoFeedFloor();
  DataManager::AutoFeed = 1;
  EXPECT_EQ(int(DataManager::satiety_rate), 80);
}

TEST_F(CareRulesTest, EatingMovesTheFeedDateAndRestartsGrowthOfAStarvingTank) {
  const DateTime oldGrow = now.AddDays(-6);
  DataManager::grow_date = oldGrow;
  DataManager::feed_date = now.AddHours(-50);
  DataManager::satiety_rate = 20;  // a pellet worth 20 at satiety 0
  EXPECT_EQ(DataManager::grow_date.Get(), now);
  // 80 x 0.48f is 38.399998 hours: the date lies 8 ms short of 38.4 hours, and the next read, in single
  // precision too, computes 20.000005 percent, which rounds up to 21.
  EXPECT_EQ(Disk().LoadDateTime("feed_date", DateTime()), now.AddHours(-38.4).AddMilliseconds(8));
  EXPECT_EQ(int(DataManager::satiety_rate), 21);
  EXPECT_TRUE(app.Logged("SAVE grow_date=" + now.ToString()));

  SetNow(now.AddHours(1));
  DataManager::satiety_rate += 50;  // not starving: the growth clock stays
  EXPECT_EQ(DataManager::grow_date.Get(), now.AddHours(-1));
  EXPECT_EQ(int(DataManager::satiety_rate), 68);

  DataManager::satiety_rate = 250;
  EXPECT_EQ(int(DataManager::satiety_rate), 100);
  const DateTime fed = DataManager::feed_date.Get();
  DataManager::satiety_rate = 0;  // stores nothing
  EXPECT_EQ(DataManager::feed_date.Get(), fed);
}

TEST_F(CareRulesTest, CleanlinessFallsOverAWeek) {
  const std::vector<std::pair<double, int>> cases = {{0, 100}, {3.5, 50}, {6 + 23.0 / 24, 1}, {7, 0},
                                                     {30, 0},  {-2, 100}, {0.07, 99},         {1.0 / 24 / 60, 100}};
  for (const auto& [days, expected] : cases) {
    DataManager::cleanup_date = now.AddDays(-days);
    EXPECT_EQ(int(DataManager::cleanliness), expected) << days << " days after cleaning";
  }
}

TEST_F(CareRulesTest, DayCountGoesByLocalMidnight) {
  DataManager::start_time = DateTime(2026, 6, 9, 23, 59);
  const std::vector<std::pair<DateTime, int>> cases = {
      {DateTime(2026, 6, 9, 23, 59, 30), 1}, {DateTime(2026, 6, 10, 0, 1), 2}, {DateTime(2026, 6, 10, 23, 59), 2},
      {DateTime(2026, 7, 9, 0, 0), 31},      {DateTime(2026, 6, 1, 12, 0), 1},  // the first day still ahead of the
                                                                                // clock
  };
  for (const auto& [at, expected] : cases) {
    SetNow(at);
    EXPECT_EQ(int(DataManager::day_count), expected) << at.ToString();
  }
}

TEST_F(CareRulesTest, DailyBonusesNeedANewDayAndASynchronisedClock) {
  // A new tank: both dates lie a day or more back, so both bonuses are due once the clock is trusted.
  EXPECT_FALSE(DataManager::CanGetCleanUpBonus());
  EXPECT_FALSE(DataManager::CanGetFeedBonus());
  Synchronise();
  EXPECT_TRUE(DataManager::CanGetCleanUpBonus());
  EXPECT_TRUE(DataManager::CanGetFeedBonus());

  DataManager::cleanup_date = now.Date();  // cleaned at midnight today
  DataManager::feed_bonus_date = now.AddDays(-1).Date().AddHours(23.99);
  EXPECT_FALSE(DataManager::CanGetCleanUpBonus());
  EXPECT_TRUE(DataManager::CanGetFeedBonus());
  DataManager::feed_bonus_date = now.AddDays(1);  // a stored date ahead of the clock pays nothing
  EXPECT_FALSE(DataManager::CanGetFeedBonus());
}

TEST_F(CareRulesTest, ClaimingABonusPaysOncePerDayAndStoresItsDate) {
  DataManager::UserGold = 1000;
  // Not synchronised: a cleaning still stores its date, but nothing pays.
  EXPECT_FALSE(CareRules::ClaimCleanUpBonus());
  EXPECT_FALSE(CareRules::ClaimFeedBonus());
  EXPECT_EQ(Disk().LoadDateTime("cleanup_date", DateTime()), now);
  EXPECT_EQ(int(DataManager::UserGold), 1000);

  SetNow(now.AddDays(1));
  Synchronise();
  const DateTime oldBonus = DataManager::feed_bonus_date.Get();
  EXPECT_TRUE(CareRules::ClaimCleanUpBonus());
  EXPECT_TRUE(CareRules::ClaimFeedBonus());
  EXPECT_FALSE(CareRules::ClaimCleanUpBonus());  // the same day again
  EXPECT_FALSE(CareRules::ClaimFeedBonus());
  EXPECT_NE(oldBonus, now);
  EXPECT_EQ(Disk().LoadDateTime("cleanup_date", DateTime()), now);
  EXPECT_EQ(Disk().LoadDateTime("feed_bonus_date", DateTime()), now);
  EXPECT_EQ(Disk().LoadInt("UserGold", 0), 1000 + 2 * CareRules::BONUS_GOLD);
}

TEST_F(CareRulesTest, APelletIsWorthAShareOfTheTankAndFillsUpOnlyAsAFullMeal) {
  const std::vector<std::pair<int, int>> gains = {{0, 20}, {1, 20}, {2, 10}, {3, 7}, {4, 5}, {6, 5}};
  for (const auto& [fish, gain] : gains) EXPECT_EQ(CareRules::BiteGain(fish), gain) << fish << " fish";

  struct Case {
    int from;
    bool fullMeal;
    bool counted, filledUp;
  };
  const Case cases[] = {
      {85, true, true, true},     // clamped at 100: filled up
      {85, false, false, false},  // would fill up, but the tank is covered
      {60, false, true, false},   // covered, below 100: still counts
      {100, true, true, false},   // already full
  };
  for (const Case& c : cases) {
    DataManager::feed_date = now.AddHours(-(100 - c.from) * 0.48);
    const int from = DataManager::satiety_rate;
    const CareRules::Bite bite = CareRules::EatPellet(1, c.fullMeal);
    SCOPED_TRACE(std::to_string(from) + (c.fullMeal ? " full meal" : " covered"));
    EXPECT_EQ(bite.before, from);
    EXPECT_EQ(bite.counted, c.counted);
    EXPECT_EQ(bite.filledUp, c.filledUp);
    EXPECT_EQ(bite.after, int(DataManager::satiety_rate));
    if (!c.counted) EXPECT_EQ(bite.after, from);
  }
}

// A process killed at any write of a bonus claim leaves the claim whole or not at all: never the date without
// the gold (the day's bonus lost for good) nor the gold without the date (paid twice).
TEST_F(CareRulesTest, AKillAtAnyWriteOfABonusLeavesAllOfItOrNone) {
  const struct {
    const char* name;
    bool (*claim)();
    const char* dateKey;
  } claims[] = {{"feeding", &CareRules::ClaimFeedBonus, "feed_bonus_date"},
                {"cleaning", &CareRules::ClaimCleanUpBonus, "cleanup_date"}};
  for (const auto& c : claims) {
    for (int killAt = 1; killAt <= 3; ++killAt) {
      SCOPED_TRACE(std::string(c.name) + ", killed at rename " + std::to_string(killAt));
      SaveFile(SavePath()).SaveInt("UserGold", 1000);
      SaveFile(SavePath()).SaveDateTime(c.dateKey, now.AddDays(-2));
      Synchronise();
      const pid_t child = fork();
      if (child == 0) {
        DataManager::Open(app.dataDir());
        setenv("PONDREL_CRASH_AT_RENAME", std::to_string(killAt).c_str(), 1);
        c.claim();
        _exit(0);
      }
      int status = 0;
      waitpid(child, &status, 0);
      SaveFile disk(SavePath());
      const bool dated = disk.LoadDateTime(c.dateKey, DateTime()) == now;
      const int gold = disk.LoadInt("UserGold", 0);
      EXPECT_EQ(gold, dated ? 1300 : 1000) << "the date and the gold go together";
      EXPECT_EQ(dated, killAt > 1) << "one rewrite: killed at the first rename, nothing; otherwise all";
    }
  }
}
