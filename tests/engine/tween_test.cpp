/*
 * Checks tweens of scale, value, position, rotation and alpha as app.RunSeconds() advances them. A
 * tween waits out its delay, reports its start, applies eased values and then completes. Stopping
 * it by handle or cancelling by target freezes the value without calling OnComplete.
 */
#include <gtest/gtest.h>

#include "support/test_app.h"

#include "platform/engine/game_object.h"
#include "platform/engine/time.h"
#include "platform/engine/tween.h"

TEST(Tweens, DelayEasingAndCompletion) {
  TestApp app;
  GameObject* panel = GameObject::CreateUI("panel");
  bool started = false, completed = false;
  double completedAt = 0;
  Tween::Scale(panel, Vector3(1), 0.2f)
      .From(Vector3(0.3f))
      .SetDelay(0.5f)
      .SetEase(Ease::OutCubic)
      .OnStart([&] { started = true; })
      .OnComplete([&] {
        completed = true;
        completedAt = Time::time();
      });
  app.RunSeconds(0.45);
  EXPECT_FALSE(started);
  // From(0.3) takes hold only when the delay of 0.5 s is over, so at 0.45 s the scale is still the
  // panel's own 1.
  EXPECT_FLOAT_EQ(panel->transform().localScale.x, 1.f);  // untouched during the delay
  app.RunSeconds(0.1);
  EXPECT_TRUE(started);
  const float mid = panel->transform().localScale.x;
  EXPECT_GT(mid, 0.3f);
  EXPECT_LT(mid, 1.f);
  app.RunSeconds(0.3);
  EXPECT_TRUE(completed);
  // The delay of 0.5 s and the duration of 0.2 s add up to 0.7 s, with one frame of leeway.
  EXPECT_NEAR(completedAt, 0.7, 1.0 / 30 + 1e-3);
  EXPECT_FLOAT_EQ(panel->transform().localScale.x, 1.f);
  // OutCubic is 1 - (1 - t)^3, so t = 0.5 gives 1 - 0.125 = 0.875.
  EXPECT_NEAR(EvaluateEase(Ease::OutCubic, 0.5f), 0.875f, 1e-6);
}

TEST(Tweens, StopByHandleAndByTarget) {
  TestApp app;
  GameObject* a = GameObject::Create("a");
  GameObject* b = GameObject::Create("b");
  float va = 0;
  bool aDone = false, bDone = false;
  TweenHandle h = Tween::Value(a, 0, 10, 1.f).OnUpdate([&](float v) { va = v; }).OnComplete([&] { aDone = true; });
  Tween::Move(b, {5, 0, 0}, 1.f).OnComplete([&] { bDone = true; });
  Tween::Rotate(b, {0, 0, 350}, 1.f);
  app.RunSeconds(0.5);
  // Half of a linear 0 to 10 run is 5, and one frame moves the value by about 0.33, which the
  // tolerance covers.
  EXPECT_NEAR(va, 5, 0.4);
  h.Stop();
  EXPECT_FALSE(h.running());
  // Cancelling by target ends both the move and the rotation on b.
  Tween::Cancel(b);
  EXPECT_FALSE(Tween::IsTweening(b));
  const float stoppedAt = va;
  app.RunSeconds(1.0);
  EXPECT_FLOAT_EQ(va, stoppedAt);
  EXPECT_FALSE(aDone);
  EXPECT_FALSE(bDone);
  // The rotation took the short way: towards -10 degrees, not +350.
  const float z = b->transform().localEulerAngles().z;
  // About half way to -10 degrees is -5, which may read back as 355; the long way round would be
  // near 175.
  EXPECT_TRUE(z > 340.f || z < 1.f) << z;
}

TEST(Tweens, FadeDrivesTheAlphaTarget) {
  TestApp app;
  // Fade finds its target through the AlphaTarget interface, so a plain component that implements
  // it is enough.
  struct Group : Component, AlphaTarget {
    float alpha = 0;
    float GetAlpha() const override { return alpha; }
    void SetAlpha(float v) override { alpha = v; }
  };
  GameObject* go = GameObject::CreateUI("status");
  auto* g = go->AddComponent<Group>();
  Tween::Fade(go, 1.f, 0.3f);
  app.RunSeconds(0.4);
  EXPECT_FLOAT_EQ(g->alpha, 1.f);
  int loops = 0;
  Tween::Value(go, 0, 1, 0.1f).SetLoops(3, true).OnUpdate([&](float v) { loops += v == 1.f || v == 0.f; });
  app.RunSeconds(0.5);
  // Three loops of 0.1 s end within the 0.5 s run, so no tween may be left.
  EXPECT_EQ(Tween::runningCount(), 0);
}
