/*
 * Exercises coroutine tasks owned by a component: their waits, nesting, stopping and failure.
 * StartTask runs a task up to its first wait, and later steps resume it when that wait is over. A
 * task ends by finishing, by being stopped, by its object's deactivation or by an exception that
 * escapes it. Host's tasks leave marks in steps and after, from which the tests read how far each
 * one got.
 */
#include <gtest/gtest.h>

#include "platform/engine/game_object.h"
#include "platform/engine/task_runner.h"
#include "platform/engine/time.h"
#include "support/test_app.h"

namespace {
struct Host : Component {
  std::vector<std::string> steps;
  bool flag = false;

  // Passes through each kind of wait in turn, leaving a mark after it, so the last entry in steps
  // tells which wait the task is in.
  Task Sequence() {
    steps.push_back("begin@" + std::to_string(Time::frameCount()));
    co_await NextFrame{};
    steps.push_back("next@" + std::to_string(Time::frameCount()));
    co_await WaitSeconds{3.0};
    steps.push_back("waited");
    co_await WaitUntil{[this] { return flag; }};
    steps.push_back("flag");
    // Awaiting another Task holds this one until the child has finished, so "end" comes after
    // "child done" even though the child itself waits a frame.
    co_await Child();
    steps.push_back("end");
  }
  Task Child() {
    steps.push_back("child");
    co_await NextFrame{};
    steps.push_back("child done");
  }
  int after = 0;
  // A coroutine cannot be cut off between two waits, so after still becomes 1. The value 2 would
  // mean that the task was resumed after being stopped.
  Task HidesItsObject() {
    co_await NextFrame{};
    gameObject()->SetActive(false);  // stops this very task while it runs
    after = 1;
    co_await NextFrame{};
    after = 2;
  }
  Task StopsItself() {
    co_await NextFrame{};
    StopAllTasks();
    after = 1;
    co_await NextFrame{};
    after = 2;
  }
  Task Fails() {
    co_await NextFrame{};
    throw std::runtime_error("task failed");
  }
};
}  // namespace

TEST(Tasks, StepThroughWaitsInSteppedTime) {
  TestApp app;
  auto* h = GameObject::Create("h")->AddComponent<Host>();
  // This step moves the frame count to 1 before the task starts, hence "begin@1" and then
  // "next@2".
  app.Step();
  TaskHandle t = h->StartTask(h->Sequence());
  EXPECT_EQ(h->steps, (std::vector<std::string>{"begin@1"}));  // runs at once up to its first wait
  app.Step();
  EXPECT_EQ(h->steps.back(), "next@2");
  const double start = Time::time();
  ASSERT_TRUE(app.RunUntil([&] { return h->steps.back() == "waited"; }, 5.0));
  // A wait can end only on a frame, so it may run over by up to one frame of 1/30 s.
  EXPECT_NEAR(Time::time() - start, 3.0, 1.0 / 30 + 1e-6);
  // With flag still false, a further second must not move the task past WaitUntil.
  app.RunSeconds(1.0);
  EXPECT_EQ(h->steps.back(), "waited");
  h->flag = true;
  ASSERT_TRUE(app.RunUntil([&] { return h->steps.back() == "end"; }, 1.0));
  // The list ends with "child", "child done", "end", so the third entry from the back is "child".
  EXPECT_EQ(h->steps[h->steps.size() - 3], "child");
  EXPECT_FALSE(t.running());
}

TEST(Tasks, StopWhenStoppedOrDeactivated) {
  TestApp app;
  GameObject* go = GameObject::Create("h");
  auto* h = go->AddComponent<Host>();
  TaskHandle t = h->StartTask(h->Sequence());
  EXPECT_TRUE(t.running());
  h->StopTask(t);
  EXPECT_FALSE(t.running());
  app.Step(3);
  EXPECT_EQ(h->steps.size(), 1u);

  TaskHandle u = h->StartTask(h->Sequence());
  go->SetActive(false);
  EXPECT_FALSE(u.running());
  // Reactivating the object does not revive the task that deactivation stopped.
  go->SetActive(true);
  app.Step(3);
  EXPECT_EQ(h->steps.size(), 2u);  // only the second "begin"
}

TEST(Tasks, AnEscapingExceptionIsLoggedAndEndsTheTask) {
  TestApp app;
  auto* h = GameObject::Create("h")->AddComponent<Host>();
  TaskHandle t = h->StartTask(h->Fails());
  app.Step(2);
  EXPECT_TRUE(app.Logged("std::runtime_error: task failed"));
  EXPECT_FALSE(t.running());
}

TEST(Tasks, ATaskMayStopItselfOrHideItsOwnObject) {
  TestApp app;
  GameObject* go = GameObject::Create("panel");
  auto* h = go->AddComponent<Host>();
  TaskHandle t = h->StartTask(h->HidesItsObject());
  app.Step(3);
  EXPECT_EQ(h->after, 1);  // the step that hid the object ran to its next wait, then the task ended
  EXPECT_FALSE(t.running());
  go->SetActive(true);
  h->after = 0;
  t = h->StartTask(h->StopsItself());
  app.Step(3);
  EXPECT_EQ(h->after, 1);
  EXPECT_FALSE(t.running());
  // Tasks that ended during their own step must also have left the scene's runner.
  EXPECT_EQ(app.scene().tasks().size(), 0u);
}
