/*
 * Drives fish growth with chosen dates and checks body scales, the millimetre range and the stored
 * list. Growth adds 1/30 of scale a day, and a scale of 1 is 40 mm. The counted span starts at the
 * later of the last growth step and the fish's arrival, and ends now or two days after the last
 * meal, whichever comes first. The dates, the fish list and the size range are static state shared
 * by all the fish, so the dates are set before a step is measured.
 */
#include "state/fish_data.h"

#include <cmath>

#include "state/fish_record.h"
#include "state/state_hooks.h"
#include "state_fixture.h"

class FishDataTest : public StateTest {
 protected:
  // One fish that arrived long ago, fed `fedHoursAgo`, with its last growth step `grownDaysAgo`.
  std::shared_ptr<FishData> OneFish(float scale, double fedHoursAgo, double grownDaysAgo) {
    // Arrival 20 days ago lies before the growth steps used here, so these two dates alone decide
    // how much growth is due.
    DataManager::feed_date = now.AddHours(-fedHoursAgo);
    DataManager::grow_date = now.AddDays(-grownDaysAgo);
    return DataManager::AddPlayerFish(3, now.AddDays(-20), scale);
  }
  std::vector<FishRecord> StoredFish() { return LoadFishRecords(Disk(), "player_fish_list"); }
};

TEST_F(FishDataTest, ThreeFedDaysGrowFourMillimetres) {
  // A meal limits only the end of the span, so feeding now makes all three days count: 3/30 = 0.1
  // of scale, which is 4 mm.
  auto fish = OneFish(1, 0, 3);
  EXPECT_NEAR(FishData::CheckGrowUp(true), 4.0f, 0.001f);
  EXPECT_FLOAT_EQ(fish->body_scale, 1.1f);
  EXPECT_NEAR(FishData::min_mm, 44.0f, 0.001f);
  EXPECT_NEAR(FishData::max_mm, 44.0f, 0.001f);
  EXPECT_EQ(DataManager::grow_date.Get(), now);
  EXPECT_EQ(Disk().LoadDateTime("grow_date", DateTime()), now);
  ASSERT_EQ(StoredFish().size(), 1u);
  EXPECT_FLOAT_EQ(StoredFish()[0].body_scale, 1.1f);
  EXPECT_TRUE(app.Logged("CheckGrowUp showPopup=True /currentDate=" + now.ToString()));
}

TEST_F(FishDataTest, StarvingFishStopGrowingUnlessFedAutomatically) {
  {
    auto fish = OneFish(1, 5 * 24, 4);              // growth counts only from 4 days ago to 3 days ago
    EXPECT_EQ(FishData::CheckGrowUp(false), 0.0f);  // a silent step announces nothing
    EXPECT_FLOAT_EQ(fish->body_scale, 1.0f + 1.0f / 30);
  }
  // A new fish at scale 1 with both dates wound back leaves AutoFeed as the only difference from
  // the first run. All 4 days count now, not just 1.
  DataManager::RemovePlayerFish(0);
  DataManager::AutoFeed = 2;
  auto fish = OneFish(1, 5 * 24, 4);
  FishData::CheckGrowUp(false);
  EXPECT_FLOAT_EQ(fish->body_scale, 1.0f + 4.0f / 30);
}

TEST_F(FishDataTest, SmallGrowthWaitsForTheSilentStep) {
  auto fish = OneFish(1, 0, 0.0375);  // 0.05 mm due
  EXPECT_EQ(FishData::CheckGrowUp(true), 0.0f);
  EXPECT_EQ(fish->body_scale, 1.0f);
  // The step date must not move while growth is held back, or the next step would find no time
  // elapsed and the 0.05 mm would be lost.
  EXPECT_EQ(DataManager::grow_date.Get(), now.AddDays(-0.0375));
  EXPECT_TRUE(StoredFish().empty());

  EXPECT_EQ(FishData::CheckGrowUp(false), 0.0f);  // the hourly step applies it
  EXPECT_NEAR(fish->body_scale, 1.00125f, 1e-6f);
  EXPECT_EQ(DataManager::grow_date.Get(), now);
  EXPECT_EQ(StoredFish().size(), 1u);
}

TEST_F(FishDataTest, TheLastBitBeforeTheCeilingIsAnnounced) {
  // One hour is worth about 0.056 mm, but only 0.001 of scale (0.04 mm) is left below the ceiling
  // of 5 for a lone fish. Reaching the ceiling is announced even so, as 0.1 mm.
  auto fish = OneFish(4.999f, 0, 1.0 / 24);
  EXPECT_FLOAT_EQ(FishData::CheckGrowUp(true), 0.1f);
  EXPECT_EQ(fish->body_scale, 5.0f);
  // At the ceiling nothing more is due and nothing is announced.
  SetNow(now.AddDays(2));
  // Both days count as fed, so only the ceiling can hold growth at zero.
  DataManager::feed_date = now;
  EXPECT_EQ(FishData::CheckGrowUp(true), 0.0f);
  EXPECT_EQ(fish->body_scale, 5.0f);
}

TEST_F(FishDataTest, ABiggerTankLowersTheCeilingButNobodyShrinks) {
  // Two fish lower the ceiling to 3.5. The one already at 4 keeps its size, while the small one
  // gains 2/30 and reaches 42.67 mm.
  auto big = OneFish(4, 0, 2);
  auto small = DataManager::AddPlayerFish(7, now.AddDays(-20), 1);
  FishData::CheckGrowUp(false);
  EXPECT_EQ(big->body_scale, 4.0f);
  EXPECT_FLOAT_EQ(small->body_scale, 1.0f + 2.0f / 30);
  EXPECT_NEAR(FishData::max_mm, 160.0f, 1e-3f);
  EXPECT_NEAR(FishData::min_mm, 42.6667f, 1e-3f);
}

TEST_F(FishDataTest, ClockGoingBackwardsGrowsNothing) {
  auto fish = OneFish(1.5f, 0, -2);  // the last step lies in the future
  EXPECT_EQ(FishData::CheckGrowUp(true), 0.0f);
  EXPECT_EQ(fish->body_scale, 1.5f);
  // A fish's own arrival date also bounds its growth.
  fish->born_date = now.AddDays(-1);
  // Ten days have passed since the last step, but the fish arrived one day ago, so it gains 1/30
  // and not 10/30.
  DataManager::grow_date = now.AddDays(-10);
  FishData::CheckGrowUp(true);
  EXPECT_FLOAT_EQ(fish->body_scale, 1.5f + 1.0f / 30);
}

TEST_F(FishDataTest, CeilingBySizeOfTheTank) {
  // The index is the number of fish. These values are exact in binary, so plain equality works.
  const float expected[] = {5, 5, 3.5f, 3, 2.5f, 2, 2, 1.5f, 1.5f, 1.5f};
  for (int n = 0; n < 10; ++n) EXPECT_EQ(FishData::MaxScale(n), expected[n]) << n << " fish";
  EXPECT_EQ(FishData::ScaleToMM(5), 200.0f);
}

TEST_F(FishDataTest, CheckSizeSpansTheFish) {
  FishData::CheckSize();  // empty: the previous values stay
  EXPECT_EQ(FishData::min_mm, 40.0f);
  EXPECT_EQ(FishData::max_mm, 40.0f);
  DataManager::AddPlayerFish(0, now, 1.0f);
  DataManager::AddPlayerFish(1, now, 2.5f);
  FishData::CheckSize();
  EXPECT_EQ(FishData::min_mm, 40.0f);
  EXPECT_EQ(FishData::max_mm, 100.0f);
}

TEST_F(FishDataTest, BrokenRecordsFromTheFileStayAndAreLeftOut) {
  // Only the first record can grow: kind 99 and kind -4 are out of range, and a null scale loads
  // as NaN.
  WriteFile(SavePath(), R"({"player_fish_list": {"__type": "List", "value": [
      {"fish_type_id": 2, "born_date": {"ticks": 0}, "body_scale": 1.0, "target_body_scale": 0},
      {"fish_type_id": 99, "born_date": {"ticks": 0}, "body_scale": 2.0, "target_body_scale": 0},
      {"fish_type_id": -4, "born_date": {"ticks": 0}, "body_scale": null, "target_body_scale": 0},
      {"fish_type_id": 3, "born_date": {"ticks": 0}, "body_scale": null, "target_body_scale": 0}]}})");
  DataManager::feed_date = now;
  DataManager::grow_date = now.AddDays(-3);
  FishData::CheckGrowUp(true);
  const auto& list = DataManager::player_fish_list;
  ASSERT_EQ(list.size(), 4u);
  EXPECT_FLOAT_EQ(list[0]->body_scale, 1.1f);
  EXPECT_EQ(list[1]->body_scale, 2.0f);
  EXPECT_TRUE(std::isnan(list[2]->body_scale));
  EXPECT_TRUE(std::isnan(list[3]->body_scale));
  EXPECT_NEAR(FishData::min_mm, 44.0f, 1e-3f);
  // Kind 99 at scale 2 would push the maximum to 80 mm if it were counted.
  EXPECT_NEAR(FishData::max_mm, 44.0f, 1e-3f);
  const auto stored = StoredFish();
  ASSERT_EQ(stored.size(), 4u);
  // Saving writes the skipped records back with their own kinds, so a growth step doesn't drop
  // them from the player's file.
  EXPECT_EQ(stored[1].fish_type_id, 99);
  EXPECT_EQ(stored[2].fish_type_id, -4);
}

TEST_F(FishDataTest, GrowthResizesTheSwimmingBodyAndSellingRemovesIt) {
  auto fish = OneFish(1, 0, 3);
  GameObject* body = GameObject::Create("fish");
  GameObject* resized = nullptr;
  float resizedTo = 0;
  StateHooks::resizeFishBody = [&](GameObject* go, float scale) {
    resized = go;
    resizedTo = scale;
  };
  fish->SetFishBody(body);
  FishData::CheckGrowUp(false);
  EXPECT_EQ(resized, body);
  // The hook receives the new total scale, not the 0.1 that was added.
  EXPECT_FLOAT_EQ(resizedTo, 1.1f);

  GameObject* removed = nullptr;
  // This hook only notes the object and leaves it alive, so the same body can be attached again
  // below.
  StateHooks::deleteFishBody = [&](GameObject* go) { removed = go; };
  fish->DeleteFishBody();
  EXPECT_EQ(removed, body);
  EXPECT_FALSE(fish->fishBody);

  // Without a flock manager the body is destroyed directly.
  StateHooks::deleteFishBody = nullptr;
  const Ref<GameObject> handle(body);
  fish->SetFishBody(body);
  fish->DeleteFishBody();
  // The handle is checked after a step, which leaves room for destruction that is deferred until
  // then.
  app.Step();
  EXPECT_FALSE(handle);
  fish->DeleteFishBody();  // nothing attached: nothing happens
}

// Dates at the ends of the calendar, as an edited or foreign save may hold them: a growth step never throws,
// grows nothing it cannot compute, and stores the list.
TEST_F(FishDataTest, DatesAtTheEndsOfTheCalendarNeverThrow) {
  const DateTime first(0), last(DateTime::MaxTicks);
  // Each row puts at least one date at an end of the range, where adding days to the last date or
  // subtracting them from the first would leave it.
  const struct {
    DateTime born, grown, fed;
  } cases[] = {{now.AddDays(-3), first, now},
               {now.AddDays(-3), now, last},
               {first, first, first},
               {last, last, last},
               {now.AddDays(-3), last, first}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.grown.ToString() + " " + c.fed.ToString());
    DataManager::grow_date = c.grown;
    DataManager::feed_date = c.fed;
    auto fish = DataManager::AddPlayerFish(3, c.born, 1);
    EXPECT_NO_THROW(FishData::CheckGrowUp(false));
    EXPECT_TRUE(std::isfinite(fish->body_scale));
    EXPECT_NO_THROW(DataManager::SavePlayerFishList());
    // Emptying the list gives every row a single fish, so no earlier row affects the ceiling.
    DataManager::RemovePlayerFish(0);
  }
}
