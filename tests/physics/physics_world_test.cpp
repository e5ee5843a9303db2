#include "platform/physics/physics_world.h"

#include <gtest/gtest.h>

#include "platform/engine/game_object.h"
#include "platform/engine/time.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics.h"
#include "platform/physics/rigidbody.h"
#include "support/test_app.h"

namespace {
// Writes every event it hears as "<own name> enter|exit|hit <other name>".
class Recorder : public Component, public PhysicsListener {
 public:
  std::vector<std::string>* log = nullptr;
  void OnTriggerEnter(Collider& other) override { Note("enter", other); }
  void OnTriggerExit(Collider& other) override { Note("exit", other); }
  void OnCollisionEnter(Collider& other) override { Note("hit", other); }

 private:
  void Note(const char* what, Collider& other) {
    if (log) log->push_back(gameObject()->name() + " " + what + " " + other.gameObject()->name());
  }
};

class PhysicsWorldTest : public ::testing::Test {
 protected:
  std::vector<std::string> log;  // outlives the scene, which reports leaves as it is torn down
  TestApp app;

  GameObject* Trigger(const std::string& name, Vector3 at, Vector3 size) {
    GameObject* go = GameObject::Create(name);
    go->transform().localPosition = at;
    auto* box = go->AddComponent<BoxCollider>();
    box->size = size;
    box->isTrigger = true;
    go->AddComponent<Recorder>()->log = &log;
    return go;
  }
  // A ball moved by its rigid body.
  GameObject* Ball(const std::string& name, Vector3 at, Vector3 velocity, bool kinematic = false) {
    GameObject* go = GameObject::Create(name);
    go->transform().localPosition = at;
    auto* rb = go->AddComponent<Rigidbody>();
    rb->isKinematic = kinematic;
    rb->SetVelocity(velocity);
    go->AddComponent<SphereCollider>()->radius = 0.05f;
    go->AddComponent<Recorder>()->log = &log;
    return go;
  }
  // What one collider heard (about `about` only, when given).
  std::vector<std::string> TriggerSide(const std::string& prefix, const std::string& about = "") const {
    std::vector<std::string> out;
    for (auto& l : log)
      if (l.rfind(prefix + " ", 0) == 0 && (about.empty() || l.ends_with(" " + about))) out.push_back(l);
    return out;
  }
};

TEST_F(PhysicsWorldTest, BodyPassingThroughTriggerEntersOnceAndLeavesOnce) {
  Trigger("gate", {0, 0, 0}, {0.4f, 0.4f, 0.4f});
  GameObject* ball = Ball("ball", {-1, 0, 0}, {1, 0, 0});
  app.RunSeconds(0.9);
  EXPECT_EQ(TriggerSide("gate"), (std::vector<std::string>{"gate enter ball"}));
  EXPECT_EQ(PhysicsWorld::instance()->overlaps().size(), 1u);
  app.RunSeconds(1.0);
  EXPECT_EQ(TriggerSide("gate"), (std::vector<std::string>{"gate enter ball", "gate exit ball"}));
  EXPECT_EQ(TriggerSide("ball"), (std::vector<std::string>{"ball enter gate", "ball exit gate"}));
  // The body kept its speed and went on in a straight line: 1.9 s at 1 unit/s from x = -1.
  EXPECT_NEAR(ball->transform().position().x, 0.9f, 0.05f);
  EXPECT_FLOAT_EQ(Time::fixedDeltaTime(), Physics::kFixedStep);
}

TEST_F(PhysicsWorldTest, ParkedBodyLeavesEveryTriggerBeforeItIsDestroyed) {
  Trigger("a", {0, 0, 0}, {1, 1, 1});
  Trigger("b", {0.1f, 0, 0}, {1, 1, 1});
  GameObject* ball = Ball("ball", {0, 0, 0}, {0, 0, 0});
  app.Step();
  ASSERT_EQ(TriggerSide("a", "ball").size() + TriggerSide("b", "ball").size(), 2u);
  auto* rb = ball->GetComponent<Rigidbody>();
  rb->isKinematic = true;
  rb->MovePosition({0, 0, -10});
  app.Step();
  EXPECT_EQ(TriggerSide("a", "ball"), (std::vector<std::string>{"a enter ball", "a exit ball"}));
  EXPECT_EQ(TriggerSide("b", "ball"), (std::vector<std::string>{"b enter ball", "b exit ball"}));
  EXPECT_EQ(ball->transform().position(), Vector3(0, 0, -10));
  const size_t before = log.size();
  GameObject::Destroy(ball);
  app.Step(2);
  EXPECT_EQ(log.size(), before);
  EXPECT_EQ(PhysicsWorld::instance()->overlaps().size(), 1u);  // a and b, two triggers, still overlap
}

TEST_F(PhysicsWorldTest, DeactivatingLeavesAtOnceAndReactivatingEntersAgain) {
  GameObject* zone = Trigger("zone", {0, 0, 0}, {1, 1, 1});
  GameObject* ball = Ball("ball", {0, 0, 0}, {0, 0, 0});
  app.Step();
  ball->SetActive(false);
  EXPECT_EQ(TriggerSide("zone"), (std::vector<std::string>{"zone enter ball", "zone exit ball"}));
  ball->SetActive(true);
  app.Step();
  EXPECT_EQ(TriggerSide("zone").back(), "zone enter ball");
  // The trigger's own object going away is a leave too, heard by the body.
  GameObject::Destroy(zone);
  app.Step();
  EXPECT_EQ(TriggerSide("ball").back(), "ball exit zone");
  EXPECT_EQ(TriggerSide("zone").size(), 4u);
}

TEST_F(PhysicsWorldTest, LayersAndOneBodysOwnCollidersNeverMeet) {
  Physics::SetLayerCollision(3, 4, false);
  GameObject* zone = Trigger("zone", {0, 0, 0}, {1, 1, 1});
  zone->GetComponent<Collider>()->layer = 3;
  GameObject* ball = Ball("ball", {0, 0, 0}, {0, 0, 0});
  ball->GetComponent<Collider>()->layer = 4;
  // A trigger under the ball's own body: it overlaps the ball but belongs to it.
  GameObject* aura = GameObject::Create("aura", ball);
  auto* sphere = aura->AddComponent<SphereCollider>();
  sphere->isTrigger = true;
  sphere->layer = 5;
  aura->AddComponent<Recorder>()->log = &log;
  app.Step(3);
  // The aura (layer 5) meets the zone; the ball (layer 4) does not, nor does its aura meet it.
  EXPECT_EQ(log, (std::vector<std::string>{"zone enter aura", "aura enter zone"}));
}

TEST_F(PhysicsWorldTest, BodyLandsOnTheFloorWithOneCollision) {
  Physics::gravityY = -2;
  GameObject* floor = GameObject::Create("floor");
  floor->transform().localPosition = {0, -0.5f, 0};
  floor->AddComponent<BoxCollider>()->size = {4, 1, 4};
  GameObject* ball = Ball("ball", {0, 0.3f, 0}, {0, 0, 0});
  ball->GetComponent<Rigidbody>()->useGravity = true;
  app.RunSeconds(2);
  EXPECT_EQ(log, (std::vector<std::string>{"ball hit floor"}));
  EXPECT_NEAR(ball->transform().position().y, 0.05f, 0.01f);  // resting on the surface
}

TEST_F(PhysicsWorldTest, MoreTouchingPairsThanTheContactPoolsHoldAllCollide) {
  // 30 balls in one place touch in 435 pairs, more than the world keeps ready: every pair is still heard.
  constexpr int kBalls = 30;
  for (int i = 0; i < kBalls; ++i) Ball("b" + std::to_string(i), {0.001f * i, 0, 0}, {0, 0, 0});
  app.Step();
  app.Step();
  size_t hits = 0;
  for (const std::string& l : log) hits += l.find(" hit ") != std::string::npos;
  EXPECT_EQ(hits, static_cast<size_t>(kBalls * (kBalls - 1)));  // each pair heard on both sides
}

// Several bodies crossing several triggers: the events of two runs, step by step, are the same.
std::vector<std::string> CrossingRun() {
  std::vector<std::string> log;
  TestApp app;
  for (int i = 0; i < 4; ++i) {
    GameObject* t = GameObject::Create("t" + std::to_string(i));
    t->transform().localPosition = {0.3f * i, 0, 0};
    auto* box = t->AddComponent<BoxCollider>();
    box->isTrigger = true;
    box->size = {0.35f, 1, 1};
    t->AddComponent<Recorder>()->log = &log;
  }
  for (int i = 0; i < 6; ++i) {
    GameObject* b = GameObject::Create("b" + std::to_string(i));
    b->transform().localPosition = {-0.5f - 0.07f * i, 0.1f * (i - 3), 0};
    auto* rb = b->AddComponent<Rigidbody>();
    rb->SetVelocity({1.0f + 0.1f * i, 0, 0});
    b->AddComponent<CapsuleCollider>()->radius = 0.02f;
    b->GetComponent<CapsuleCollider>()->height = 0.1f;
  }
  for (int step = 0; step < 60; ++step) {
    log.push_back("-- frame " + std::to_string(step));
    app.Step();
  }
  return log;
}

TEST(PhysicsDeterminism, TwoRunsHearTheSameEventsInTheSameOrder) {
  const auto first = CrossingRun();
  const auto second = CrossingRun();
  EXPECT_GT(first.size(), 60u + 6 * 4);  // every body crossed triggers
  EXPECT_EQ(first, second);
}
}  // namespace
