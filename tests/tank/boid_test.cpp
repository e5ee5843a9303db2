#include "tank/boid.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>

#include "tank/boundary.h"
#include "tank/tank_layout.h"
#include "tank_fixture.h"

namespace {
class BoidTest : public TankTest {
 protected:
  // The middle of the boundary volume, where a fish has room to glide.
  const Vector3 centre{0, 0.1f, 1.0f};
};

TEST_F(BoidTest, LoneFishInsideTheTankKeepsItsHeading) {
  BoidsManager::globalSpeedDown = 0;
  Boid* b = PlaceFish(centre - Vector3(0.15f, 0, 0), {1, 0, 0});
  app.Step();  // into the boundary volume: its first entry, so no period of counting as outside
  ASSERT_EQ(b->_boundaries.size(), 1u);
  ASSERT_FALSE(b->IsOutsideBoundary());
  app.RunSeconds(1.5);
  EXPECT_TRUE(b->_flock.empty());
  EXPECT_EQ(b->toCohesion + b->toAlignment + b->toSeparation, Vector3(0));
  EXPECT_GT(glm::dot(b->forward(), Vector3(1, 0, 0)), 0.99999f);
  EXPECT_GT(b->transform().position().x, centre.x - 0.15f);  // it swam, in its own direction
}

TEST_F(BoidTest, FullFlockAdmitsALaterFishOnlyWhenItEntersAgain) {
  Boid* b = PlaceFish(centre, {1, 0, 0});
  std::vector<Boid*> mates;
  for (int i = 0; i < 6; ++i) mates.push_back(PlaceFish(centre + Vector3(0.05f + 0.02f * i, 0, 0), {1, 0, 0}));
  for (Boid* m : mates) b->AddBoidToFlock(m);
  ASSERT_EQ(b->_flock.size(), 5u);
  b->RemoveBoidFromFlock(mates[0]);
  EXPECT_EQ(b->_flock.size(), 4u);  // the sixth is still out: it has not entered since
  b->AddBoidToFlock(mates[5]);
  EXPECT_EQ(b->_flock.size(), 5u);
  EXPECT_EQ(b->_flock.back().Get(), mates[5]);
  // A mate behind (at 90 degrees or more with the default 180 degree view) is never admitted.
  b->RemoveBoidFromFlock(mates[5]);
  Boid* behind = PlaceFish(centre - Vector3(0.1f, 0, 0), {1, 0, 0});
  b->AddBoidToFlock(behind);
  EXPECT_EQ(b->_flock.size(), 4u);
}

TEST_F(BoidTest, OnlyLaterBoundaryEntriesCountAsOutsideForAMoment) {
  Boid* b = PlaceFish({0, 0, -5}, {1, 0, 0});  // nowhere near the tank
  Boundary* level = boids->levelBound->GetComponent<Boundary>();
  b->EnterBoundary(level);
  EXPECT_EQ(b->enterBoundaryTime, -10);
  EXPECT_FALSE(b->IsOutsideBoundary());
  b->ExitBoundary(level);
  EXPECT_TRUE(b->IsOutsideBoundary());
  b->EnterBoundary(level);
  EXPECT_TRUE(b->IsOutsideBoundary());  // heading for the centre for 0.6 s
  app.RunSeconds(0.7);
  b->_boundaries = {level};
  EXPECT_FALSE(b->IsOutsideBoundary());
}

TEST_F(BoidTest, FloorPullAndFloorClampOnlyWithASubstrate) {
  struct Case {
    int substrate;
    bool pulled;
  };
  for (const Case c : {Case{0, false}, Case{1, true}}) {
    SCOPED_TRACE(c.substrate);
    DataManager::substrate = c.substrate;
    TankLayout::floorY = -0.5f;
    Boid* b = PlaceFish(centre, {1, 0, 0});
    app.Step();
    b->onFloorTime = Now() - 2.2f;
    EXPECT_EQ(b->IsOutsideBoundary(), c.pulled);
    b->onFloorTime = Now() - 2.6f;
    EXPECT_FALSE(b->IsOutsideBoundary());
    b->transform().SetPosition({0, -0.7f, 1.f});
    b->Step(Physics::kFixedStep);
    EXPECT_NEAR(b->pos.y, c.pulled ? -0.5f : -0.7f, 1e-5f);
    EXPECT_GE(b->pos.z, 0.6f);
    GameObject::Destroy(b->gameObject());
    app.Step();
  }
}

TEST_F(BoidTest, TouchingTheFloorIsNoted) {
  GameObject::Find("Tank/floor")->transform().SetPosition({0, -0.5f, 1.75f});
  Boid* b = PlaceFish({0, -0.49f, 1}, {1, 0, 0});  // its belly below the floor's surface
  app.Step();
  EXPECT_NEAR(b->onFloorTime, Now(), 0.05f);
  Boid* above = PlaceFish({0.3f, 0, 1}, {1, 0, 0});
  app.Step();
  EXPECT_EQ(above->onFloorTime, -10);
}

TEST_F(BoidTest, PelletAtTheMouthIsEatenInThatStepWithoutATurn) {
  DataManager::satiety_rate = 50;
  Boid* b = PlaceFish(centre, {0, 0, 1});
  app.Step();
  b->Step(Physics::kFixedStep);  // sets mouthPos
  const Vector3 heading = b->forward();
  GameObject* pellet = DropFood(b->mouthPos + heading * 0.03f, true);
  b->Target = pellet->GetComponent<BoidTarget>();
  b->Step(Physics::kFixedStep);
  EXPECT_EQ(b->nextForward, Vector3(0));
  EXPECT_FALSE(b->Target);
  EXPECT_TRUE(pellet->destroyPending());
  EXPECT_GT(glm::dot(b->forward(), heading), 0.99999f);
  EXPECT_EQ(DataManager::satiety_rate.Get(), SatietyAfterWriting(70));
}

// The chase aims from the mouth, not from the body (a grown fish's mouth sits well ahead of it); that the
// mouth then reaches the pellet without swinging past is the chase test's.
TEST_F(BoidTest, TheChaseAimsFromTheMouth) {
  struct Case {
    float scale;
    Vector3 offset;  // pellet from the mouth; the fish looks along +z
  };
  for (const Case& c : {Case{1, {0.3f, 0, 0.3f}}, Case{2.2f, {0.1f, 0, 0.05f}}, Case{2.2f, {-0.02f, 0.01f, 0.05f}}}) {
    SCOPED_TRACE(c.scale);
    Boid* b = PlaceFish(centre, {0, 0, 1}, c.scale);
    b->mouthPos = b->transform().position() + b->forward() * 0.045f * c.scale;
    GameObject* pellet = DropFood(b->mouthPos + c.offset, true);
    b->Target = pellet->GetComponent<BoidTarget>();
    EXPECT_GT(glm::dot(b->CalcTowardsTarget(), glm::normalize(c.offset)), 0.99999f);
    GameObject::Destroy(b->gameObject());
    GameObject::Destroy(pellet);
    app.Step();
  }
}

TEST_F(BoidTest, WhichTargetsAFishGoesFor) {
  struct Case {
    const char* name;
    float scale;
    Vector3 offset;  // from the mouth; the fish looks along +z
    TUTORIL_STATUS tutorial;
    bool chased;
  };
  const Case cases[] = {
      {"Food", 6, {0, 0, 0.2f}, P3_END, true},       // large fish still go for food
      {"Bait", 6, {0, 0, 0.2f}, P3_END, false},      // but not for anything else
      {"Bait", 5, {0, 0, 0.2f}, P3_END, true},       // up to the scale limit
      {"Food", 1, {0, 0, -0.2f}, P3_END, false},     // behind: 180 degrees
      {"Food", 1, {0.2f, 0, -0.2f}, P3_END, false},  // 135 degrees
      {"Food", 1, {0.2f, 0, -0.1f}, P3_END, true},   // 117 degrees: just within the cone
      {"Food", 1, {0, 0, -0.2f}, P2_FEED, true},     // the feeding lesson chases it anyway
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " scale " + std::to_string(c.scale));
    DataManager::tutorial_status = c.tutorial;
    Boid* b = PlaceFish(centre, {0, 0, 1}, c.scale);
    b->mouthPos = b->transform().position() + b->forward() * 0.045f * c.scale;
    GameObject* target = DropFood(b->mouthPos + c.offset, true, c.name);
    b->Target = target->GetComponent<BoidTarget>();
    const float angle = std::acos(glm::dot(glm::normalize(c.offset), Vector3(0, 0, 1))) * Mathf::Rad2Deg;
    if (c.tutorial == P3_END && std::string(c.name) == "Food") {
      EXPECT_EQ(c.chased, angle < 120) << angle;
    }
    EXPECT_EQ(b->HasTarget(), c.chased);
    GameObject::Destroy(b->gameObject());
    GameObject::Destroy(target);
    app.Step();
  }
}

TEST_F(BoidTest, MinimumSpeedOutsideTheBoundsFollowsTheSlowDown) {
  struct Case {
    float slowDown, minSpeed;
  };
  for (const Case c : {Case{0.5f, 11}, Case{0, 22}, Case{0.4f, 13.2f}}) {
    BoidsManager::globalSpeedDown = c.slowDown;
    Boid* b = PlaceFish({0, 0, -5}, {1, 0, 0});  // outside every volume
    b->Step(Physics::kFixedStep);
    EXPECT_NEAR(b->minSpeed, c.minSpeed, 1e-4f);
    EXPECT_EQ(b->idleDuration, 0);
    GameObject::Destroy(b->gameObject());
    app.Step();
  }
}

TEST(BoidMath, TurnsTowardsZeroOrOppositeHeadingsAreZeroNeverNaN) {
  struct Case {
    Vector3 from, to;
    float turn;
  };
  const Case cases[] = {
      {{0, 0, 1}, {1, 0, 0}, 90},   {{0, 0, 1}, {-1, 0, 0}, -90}, {{0, 0, 1}, {0, 0, 0}, 0},
      {{0, 0, 1}, {0, 0, -1}, 180}, {{0, 0, 0}, {0, 0, 0}, 0},
  };
  for (const Case& c : cases) EXPECT_NEAR(Boid::SignedTurn(c.from, c.to), c.turn, 1e-3f);
  // No great circle to an opposite heading: the direction stays, so the smoothed angle stays finite.
  const Vector3 s = Boid::Slerp({0, 0, 1}, {0, 0, -1}, 0.5f);
  EXPECT_TRUE(std::isfinite(s.x) && std::isfinite(s.z));
  EXPECT_NEAR(Boid::SignedTurn({0, 0, 1}, s), 0, 1e-4f);
  EXPECT_EQ(Boid::Slerp({0, 0, 1}, {0, 0, 0}, 0.25f), Vector3(0, 0, 0.75f));
  const Vector3 half = Boid::Slerp({0, 0, 1}, {1, 0, 0}, 0.5f);
  EXPECT_NEAR(Boid::SignedTurn({0, 0, 1}, half), 45, 1e-3f);
}

// Six fish swimming a minute of fixed steps: the same positions, to the last bit, in two runs.
uint64_t SwimHash() {
  uint64_t hash = 1469598103934665603ull;
  struct Run : TankTest {
    void TestBody() override {}
    void Swim() {
      for (int kind : {0, 9, 12, 16, 25, 27}) AddFish(kind, 1.5f);
      app.RunSeconds(60);
    }
  } run;
  run.Swim();
  for (auto& fish : BoidsManager::fishList) {
    const Vector3 p = fish->transform().position();
    for (float v : {p.x, p.y, p.z}) {
      uint32_t bits;
      std::memcpy(&bits, &v, sizeof bits);
      hash = (hash ^ bits) * 1099511628211ull;
    }
  }
  return hash;
}

TEST(BoidDeterminism, SixFishAfterAMinuteAreWhereTheyWereInTheLastRun) {
  const uint64_t first = SwimHash();
  const uint64_t second = SwimHash();
  EXPECT_EQ(first, second);
}
}  // namespace
