// The stored fish come back into the tank when the game starts.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "app/main_scene.h"
#include "state/data_manager.h"
#include "support/test_app.h"
#include "tank/boids_manager.h"
#include "tank/fish_type.h"

TEST(FishRestore, EveryGoodRecordSwimsAndBrokenOnesAreSkippedAndKept) {
  TestApp app;
  const float nan = std::numeric_limits<float>::quiet_NaN();
  auto& list = DataManager::player_fish_list.Get();
  list.push_back(std::make_shared<FishData>(3, DateTime::Now(), 1.25f));
  list.push_back(std::make_shared<FishData>(40, DateTime::Now(), 1.f));  // a kind from a newer catalogue
  list.push_back(std::make_shared<FishData>(-2, DateTime::Now(), 1.f));
  list.push_back(std::make_shared<FishData>(28, DateTime::Now(), nan));  // a broken scale
  list.push_back(std::make_shared<FishData>(21, DateTime::Now(), 2.5f));
  DataManager::SavePlayerFishList();
  DataManager::Reset();  // as at the next start: the list is read from the file
  DataManager::Open(app.dataDir());

  BuildMainScene();
  app.Step(8);  // start-up, then the fish two frames later

  ASSERT_EQ(BoidsManager::fishCount, 2);
  const auto& stored = DataManager::player_fish_list;
  ASSERT_EQ(stored.size(), 5u);
  EXPECT_TRUE(stored[0]->fishBody);
  EXPECT_FALSE(stored[1]->fishBody);
  EXPECT_FALSE(stored[2]->fishBody);
  EXPECT_FALSE(stored[3]->fishBody);
  EXPECT_EQ(stored[1]->fish_type_id, 40);
  EXPECT_TRUE(std::isnan(stored[3]->body_scale));
  EXPECT_EQ(app.CountLogged("is skipped and kept"), 3);
  EXPECT_EQ(stored[4]->fishBody->GetComponent<FishType>()->scale(), 2.5f);
  EXPECT_EQ(stored[4]->fishBody->name(), "oranda");
  EXPECT_FLOAT_EQ(FishData::max_mm, 100);  // CheckSize ran over the good records
  EXPECT_FLOAT_EQ(FishData::min_mm, 50);
  // Selling a fish takes its body out through the flock manager.
  GameObject* body = stored[0]->fishBody.Get();
  stored[0]->DeleteFishBody();
  EXPECT_EQ(BoidsManager::fishCount, 1);
  EXPECT_EQ(body->name(), "killedFish0");
}
