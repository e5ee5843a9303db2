/*
 * Drives particle systems by hand with fixed time steps, so births, deaths and fades can be
 * counted exactly. One test follows emission from play to the last death; the other emits directly
 * and samples particles halfway through life.
 */
#include "platform/render/particle_system.h"

#include <gtest/gtest.h>

#include "platform/engine/game_object.h"
#include "support/test_app.h"

namespace {

TEST(ParticleSystemTest, RateBurstsLifetimeAndStop) {
  TestApp app;
  GameObject* go = GameObject::Create("ps");
  auto* ps = go->AddComponent<ParticleSystem>();
  ps->settings.rateOverTime = 10;
  ps->settings.startLifetime = {1, 1};
  ps->settings.startSpeed = {1, 1};
  ps->settings.bursts = {{0.5f, 20}};
  ps->settings.duration = 2;
  ps->settings.loop = false;
  ps->Play();
  ASSERT_TRUE(ps->isPlaying());
  ps->Simulate(0.25f);
  // 10 per second for 0.25 s is 2.5 births; the half is carried over, so by 0.5 s the rate has
  // given 5, and the burst brings that to 25.
  EXPECT_EQ(ps->particleCount(), 2);
  ps->Simulate(0.25f);
  EXPECT_EQ(ps->particleCount(), 25);                                     // the burst at 0.5 s
  for (const auto& p : ps->particles()) EXPECT_GT(p.position.y, -1e-4f);  // rising along +y
  ps->Simulate(0.8f);  // at 1.3 s the first two (born at 0.25 s) have died; 8 more were born
  EXPECT_EQ(ps->particleCount(), 23 + 8);
  ps->Simulate(1.f);  // the cycle ends: a non-looping system stops emitting
  EXPECT_FALSE(ps->isPlaying());
  // Time is now 3.4 s; emission ended at 2 s and particles live 1 s, so none can remain.
  ps->Simulate(1.1f);
  EXPECT_EQ(ps->particleCount(), 0);
  EXPECT_FALSE(ps->isAlive());
}

TEST(ParticleSystemTest, SparkleFadesAndShrinks) {
  TestApp app;
  auto* ps = GameObject::Create("sparkle")->AddComponent<ParticleSystem>();
  ps->settings.playOnAwake = false;
  ps->settings.startLifetime = {1, 1};
  ps->settings.startSize = {0.2f, 0.2f};
  ps->settings.endAlpha = 0;
  ps->settings.endSize = 0.5f;
  app.Step();
  EXPECT_FALSE(ps->isPlaying());
  ps->Emit(5);
  ps->Simulate(0.5f);
  ASSERT_EQ(ps->particleCount(), 5);
  EXPECT_NEAR(ps->ColorOf(ps->particles()[0]).a, 0.5f, 1e-4);
  // endSize is a factor on the start size: halfway it is 0.75, and 0.2 x 0.75 = 0.15.
  EXPECT_NEAR(ps->SizeOf(ps->particles()[0]), 0.15f, 1e-4);
}

}  // namespace
