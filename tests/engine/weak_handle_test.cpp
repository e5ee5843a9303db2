// A timed call, a task and a tween whose object is destroyed end without touching it.
#include <gtest/gtest.h>

#include "platform/engine/game_object.h"
#include "platform/engine/task_runner.h"
#include "platform/engine/tween.h"
#include "support/test_app.h"

namespace {
struct Counter : Component {
  int calls = 0;
};

// This loop never returns and holds a raw pointer, so it has to be stopped along with its object;
// one more resume after that would write to a destroyed component.
Task Ticker(Counter* c) {
  for (;;) {
    co_await NextFrame{};
    ++c->calls;
  }
}
}  // namespace

TEST(WeakHandles, DestroyedObjectsEndTheirCallsTasksAndTweensQuietly) {
  TestApp app;
  GameObject* go = GameObject::Create("pellet");
  auto* c = go->AddComponent<Counter>();
  bool invoked = false, tweenDone = false;
  int tweenUpdates = 0;
  // Neither the call at 1 s nor the tween of 2 s is over when the object is destroyed a few frames
  // in, so both are still pending then.
  c->Invoke("Eat", 1.0, [&] { invoked = true; });
  c->StartTask(Ticker(c));
  Tween::Value(go, 0, 1, 2.0f).OnUpdate([&](float) { ++tweenUpdates; }).OnComplete([&] { tweenDone = true; });
  Ref<GameObject> ref = go;
  app.Step(3);
  const int updatesBefore = tweenUpdates;
  EXPECT_GT(c->calls, 0);
  GameObject::Destroy(go);
  app.Step();
  EXPECT_FALSE(ref);
  EXPECT_EQ(ref.Get(), nullptr);
  // Three seconds pass both due times, so a survivor would have shown itself.
  app.RunSeconds(3.0);
  EXPECT_FALSE(invoked);
  EXPECT_FALSE(tweenDone);
  // The object lives through the frame in which it is destroyed, which allows one more update.
  EXPECT_LE(tweenUpdates, updatesBefore + 1);
  EXPECT_EQ(Tween::runningCount(), 0);
  EXPECT_EQ(app.scene().tasks().size(), 0u);
  EXPECT_EQ(app.scene().timedCalls().size(), 0u);
}
