// The eating step, pellets, removal of fish and the fish bodies, in a headless tank.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "platform/physics/collider.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"
#include "platform/render/material.h"
#include "platform/render/renderer.h"
#include "state/trusted_time.h"
#include "platform/engine/time.h"
#include "state/care_rules.h"
#include "tank/fish_builder.h"
#include "tank/fish_type.h"
#include "tank/mouth.h"
#include "tank/tank_hooks.h"
#include "tank/tank_layout.h"
#include "tank_fixture.h"

namespace {
class FeedingTest : public TankTest {
 protected:
  FeedingTest() {
    TankHooks::showFeedBonus = [this] { ++feedBonus; };
  }
  // The fish's mouth meets `pellet` in this step.
  void EatNow(Boid* b, GameObject* pellet) {
    b->mouthPos = pellet->transform().position();
    b->Target = pellet->GetComponent<BoidTarget>();
    b->CalcTowardsTarget();
  }
  int feedBonus = 0;
  const Vector3 centre{0, 0.1f, 1.0f};
};

// One to three fish, a pellet dropped a little above and in front of the first: it is chased and eaten,
// once, with the gain of a tank of that many fish (100 / min(20, 5 x fish), rounded).
class ChaseTest : public FeedingTest, public ::testing::WithParamInterface<std::pair<int, int>> {};

TEST_P(ChaseTest, APelletDroppedInFrontIsChasedAndEatenWithTheTanksGain) {
  const auto [count, gain] = GetParam();
  DataManager::satiety_rate = 40;
  const int before = DataManager::satiety_rate;
  std::vector<Boid*> fish;
  // Grown fish, whose mouths sit well ahead of their bodies.
  for (int i = 0; i < count; ++i) fish.push_back(PlaceFish(centre + Vector3(0.25f * i - 0.25f, 0, 0), {0, 0, 1}, 2.2f));
  app.Step();
  Ref<GameObject> pellet(DropFood(fish[0]->mouthPos + Vector3(0, 0.05f, 0.2f)));
  EXPECT_TRUE(app.RunUntil([&] { return !pellet; }, 10.0));
  EXPECT_EQ(app.CountLogged(" ate Food"), 1);
  EXPECT_EQ(DataManager::satiety_rate.Get(), SatietyAfterWriting(before + gain));
}

INSTANTIATE_TEST_SUITE_P(FishInTheTank, ChaseTest, ::testing::Values(std::pair{1, 20}, std::pair{3, 7}),
                         [](const auto& info) { return "Fish" + std::to_string(info.param.first); });

TEST_F(FeedingTest, SatietyReachesAHundredOnlyWithTheTankUncovered) {
  struct Case {
    int from;
    bool covered, counts;
    int popups;
  };
  const Case cases[] = {
      {85, false, true, 1},   // clamped at 100: the feeding popup opens once
      {85, true, false, 0},   // would reach 100 while covered: eaten without effect
      {95, true, false, 0},   // the shop open at 95
      {100, false, true, 0},  // already full: no popup again
      {60, true, true, 0},    // covered, but below 100: it still counts
  };
  Boid* b = PlaceFish(centre, {0, 0, 1});
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.from) + (c.covered ? " covered" : ""));
    DataManager::satiety_rate = c.from;
    const int from = DataManager::satiety_rate;
    feedBonus = 0;
    CareRules::shopOpen = c.covered;
    EatNow(b, DropFood(centre, true));
    EXPECT_EQ(DataManager::satiety_rate.Get(), c.counts ? SatietyAfterWriting(std::min(100, from + 20)) : from);
    EXPECT_EQ(feedBonus, c.popups);
    EXPECT_FALSE(b->Target);
  }
}

// The pellet that fills the fish up and the day's feeding bonus it pays are one rewrite of the save: a crash
// cannot leave full fish with the day's bonus unpaid.
TEST_F(FeedingTest, TheFillingMealAndItsBonusAreOneRewrite) {
  TrustedTime::succeeded = true;
  TrustedTime::ntpDate = DateTime::Now();
  TrustedTime::rcvAppDate = static_cast<float>(Time::realtimeSinceStartup());
  TankHooks::showFeedBonus = [] { CareRules::ClaimFeedBonus(); };
  Boid* b = PlaceFish(centre, {0, 0, 1});
  DataManager::satiety_rate = 85;
  const int gold = DataManager::UserGold;
  const int rewrites = app.CountLogged("saved: ");
  EatNow(b, DropFood(centre, true));
  EXPECT_EQ(DataManager::UserGold, gold + CareRules::BONUS_GOLD);
  EXPECT_EQ(app.CountLogged("saved: "), rewrites + 1);
  EXPECT_TRUE(app.Logged("saved: feed_date,feed_bonus_date,UserGold #"));
}

TEST_F(FeedingTest, AnEmptiedFishListStillGivesTheGainOfOneFish) {
  DataManager::satiety_rate = 50;
  const int from = DataManager::satiety_rate;
  Boid* b = PlaceFish(centre, {0, 0, 1});
  BoidsManager::fishCount = 0;
  EatNow(b, DropFood(centre, true));
  EXPECT_EQ(DataManager::satiety_rate.Get(), SatietyAfterWriting(from + 20));
}

TEST_F(FeedingTest, AFishKeepsItsPelletUntilItsLastColliderLeaves) {
  Boid* b = PlaceFish(centre, {0, 0, 1});
  auto* target = DropFood(centre + Vector3(0, 0, 0.2f), true)->GetComponent<BoidTarget>();
  Collider* body = b->GetComponent<Collider>();
  Collider* awareness = b->gameObject()->FindChild("AwarenessBound")->GetComponent<Collider>();
  target->OnTriggerEnter(*awareness);
  target->OnTriggerEnter(*body);
  EXPECT_EQ(b->Target.Get(), target);
  target->OnTriggerExit(*body);
  EXPECT_EQ(b->Target.Get(), target);  // still within reach of its awareness volume
  target->OnTriggerExit(*awareness);
  EXPECT_FALSE(b->Target);
}

TEST_F(FeedingTest, APelletEatenByOneFishIsGoneForTheOthersInTheSameStep) {
  DataManager::satiety_rate = 30;
  const int from = DataManager::satiety_rate;
  AddFish(1);
  AddFish(2);  // two fish: 10 a pellet
  Boid* first = BoidOf(BoidsManager::fishList[0].Get());
  Boid* second = BoidOf(BoidsManager::fishList[1].Get());
  GameObject* pellet = DropFood(centre, true);
  second->Target = pellet->GetComponent<BoidTarget>();
  EatNow(first, pellet);
  EXPECT_FALSE(second->HasTarget());
  second->mouthPos = centre;
  second->CalcTowardsTarget();  // a stale reference eats nothing
  EXPECT_EQ(DataManager::satiety_rate.Get(), SatietyAfterWriting(from + 10));
  // A pellet destroyed while a fish chases it is simply gone.
  GameObject* other = DropFood(centre + Vector3(0.1f, 0, 0), true);
  second->Target = other->GetComponent<BoidTarget>();
  GameObject::Destroy(other);
  app.Step(2);
  EXPECT_FALSE(second->Target);
}

TEST_F(FeedingTest, PelletsSinkToTheirEnd) {
  struct Case {
    int substrate;
    float floorY, disappearY, gone;
  };
  for (const Case c : {Case{0, -0.75f, -1.3f, -1.3f}, Case{2, -0.75f, -1.3f, -0.85f}}) {
    SCOPED_TRACE(c.substrate);
    DataManager::substrate = c.substrate;
    TankLayout::floorY = c.floorY;
    TankLayout::foodDisappearY = c.disappearY;
    GameObject* pellet = DropFood({0, -0.5f, 1});
    Ref<GameObject> alive(pellet);
    float lowest = 0, x0 = 0;
    app.Step();
    x0 = pellet->transform().position().x;
    float maxSway = 0;
    while (alive) {
      lowest = pellet->transform().position().y;
      maxSway = std::max(maxSway, std::abs(pellet->transform().position().x - x0));
      app.Step();
    }
    EXPECT_NEAR(lowest, c.gone, 0.004f);  // one frame's fall at most
    EXPECT_GT(maxSway, 0.001f);
    EXPECT_LT(maxSway, 0.04f);
  }
}

TEST_F(FeedingTest, RemovedFishAreParkedOutOfViewAndGoTwoStepsLater) {
  std::vector<GameObject*> fish;
  for (int i = 0; i < 4; ++i) fish.push_back(AddFish(i, 1));
  app.Step(3);
  for (int i = 0; i < 3; ++i) boids->DeleteFish(fish[i]);
  EXPECT_EQ(BoidsManager::fishCount, 1);
  EXPECT_EQ(fish[1]->name(), "killedFish1");
  std::vector<Ref<GameObject>> parked(fish.begin(), fish.begin() + 3);
  Boid* stays = BoidOf(fish[3]);
  app.scene().Frame();  // not through App: the two physics steps of one frame, destroys at its end
  for (int i = 0; i < 3; ++i) EXPECT_FALSE(parked[i]) << i;
  for (auto& r : stays->_flock) EXPECT_TRUE(r);  // every removed fish left the sets before it went
  EXPECT_TRUE(stays->_tooClose.empty() || stays->_tooClose.front());
  // The slots cycle 0..200: after slot 200 the next removal parks at -10 again.
  GameObject* a = AddFish(5);
  GameObject* b = AddFish(6);
  app.Step();
  boids->killIndex = 200;
  boids->DeleteFish(a);
  boids->DeleteFish(b);
  EXPECT_EQ(a->name(), "killedFish200");
  EXPECT_EQ(b->name(), "killedFish0");
  boids->DeleteFish(a);  // no longer in the list: nothing happens
  EXPECT_EQ(boids->killIndex, 1);
}

TEST_F(FeedingTest, ParkingSlotsAreTenFifteenAndTwentyBehindTheGlass) {
  std::vector<GameObject*> fish;
  for (int i = 0; i < 3; ++i) fish.push_back(AddFish(i));
  app.Step();
  for (GameObject* f : fish) boids->DeleteFish(f);
  // One physics step: the kinematic bodies are moved, not yet destroyed.
  BoidOf(fish[0])->Step(Physics::kFixedStep);
  PhysicsWorld::instance()->Step(Physics::kFixedStep);
  EXPECT_EQ(fish[0]->transform().position(), Vector3(0, 0, -10));
  EXPECT_EQ(fish[1]->transform().position(), Vector3(0, 0, -15));
  EXPECT_EQ(fish[2]->transform().position(), Vector3(0, 0, -20));
  EXPECT_TRUE(fish[0]->GetComponent<Rigidbody>()->isKinematic);
}

TEST_F(FeedingTest, BodiesTakeTheirKindAndSize) {
  GameObject* comet = AddFish(28, 1.5f);
  ASSERT_NE(comet, nullptr);
  EXPECT_EQ(comet->name(), "shubunkin");
  auto* type = comet->GetComponent<FishType>();
  EXPECT_EQ(type->id(), 28);
  ASSERT_FALSE(type->bodySkins.empty());
  EXPECT_EQ(type->bodySkins[0]->sharedMaterial, FishBuilder::Colouring(false, 28));
  EXPECT_EQ(type->finSkins[0]->sharedMaterial, FishBuilder::Colouring(true, 28));
  EXPECT_TRUE(FishBuilder::Colouring(false, 28)->mainTexture());
  // Growth scales the armature, the body capsule and the separation volume alike, and the fish swims on.
  type->UpdateScale(3);
  EXPECT_FLOAT_EQ(type->armatureTrans->localScale.x, type->defaultLocalScale.x * 3);
  EXPECT_FLOAT_EQ(type->cc->radius, type->default_ccRadius * 3);
  EXPECT_FLOAT_EQ(type->sbcc->height, type->default_sbccHeight * 3);
  EXPECT_TRUE(comet->activeSelf());
  // A broken scale is refused; the material lists are clamped each on its own.
  type->UpdateScale(std::nanf(""));
  EXPECT_FLOAT_EQ(type->scale(), 3);
  type->finMaterials.resize(5);
  type->SetFishType(28, 1);
  EXPECT_EQ(type->bodySkins[0]->sharedMaterial, type->bodyMaterials[28]);
  EXPECT_EQ(type->finSkins[0]->sharedMaterial, type->finMaterials[4]);
  app.RunSeconds(1);
  EXPECT_TRUE(std::isfinite(comet->transform().position().x));
}

TEST_F(FeedingTest, UnknownKindsGetNoBodyAndTheRecordStaysAsItWas) {
  for (int kind : {-1, 31, 1000}) {
    FishData fd(kind, DateTime::Now(), 1);
    EXPECT_EQ(boids->CreateFish(fd), nullptr);
    EXPECT_FALSE(fd.fishBody);
    EXPECT_EQ(fd.fish_type_id, kind);
  }
  EXPECT_EQ(BoidsManager::fishCount, 0);
}

TEST_F(FeedingTest, AFishWithoutAModelOrBonesStillSwims) {
  boids->ryukinTemplate = FishBuilder::BodyTemplate("no-such-body");
  GameObject* fish = AddFish(0);
  ASSERT_NE(fish, nullptr);
  EXPECT_TRUE(app.Logged("cannot load models/no-such-body.glb"));
  EXPECT_TRUE(app.Logged("has no bone"));
  Boid* b = BoidOf(fish);
  app.RunSeconds(2);
  b->CheckMouth();
  EXPECT_TRUE(std::isfinite(fish->transform().position().y));
}

TEST_F(FeedingTest, MouthBitesAtMostEveryFourTenthsOfASecond) {
  Boid* b = PlaceFish(centre, {0, 0, 1});
  app.RunSeconds(0.5);  // the first bite can come 0.4 s after start
  auto* mouth = b->GetComponent<Mouth>();
  b->CheckMouth();
  b->CheckMouth();
  EXPECT_EQ(mouth->bites(), 1);
  EXPECT_FALSE(mouth->rapidMode);
  app.RunSeconds(0.45);
  b->CheckMouth();
  EXPECT_EQ(mouth->bites(), 2);
  // The wide bite: the mouth bone turns past its normal opening.
  app.RunSeconds(0.14);
  EXPECT_NEAR(Mathf::DeltaAngle(0, mouth->mouthBone->localEulerAngles().x), mouth->mouthOpenRotX - 6, 3);
}
}  // namespace
