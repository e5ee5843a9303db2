// The local SDKs' thread: on the game's clock (--fast runs) a delayed job waits for the game's seconds, not
// for real ones, and waiting for the thread to be idle does not wait for a clock that stands still.
#include "platform/threads/sdk_worker.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace {
struct GameClock {
  GameClock() {
    SdkWorker::PublishGameTime(100);
    SdkWorker::FollowGameClock(true);
  }
  ~GameClock() { SdkWorker::FollowGameClock(false); }
};

bool Within(std::atomic<bool>& flag, std::chrono::milliseconds limit) {
  const auto until = std::chrono::steady_clock::now() + limit;
  while (!flag && std::chrono::steady_clock::now() < until) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  return flag;
}
}  // namespace

TEST(SdkWorker, OnTheGameClockADelayRunsWhenTheGameSecondsHavePassed) {
  GameClock clock;
  SdkWorker worker;
  std::atomic<bool> ran{false};
  worker.Post([&] { ran = true; }, 0.4);  // a video's load: far longer in real time than 0.4 game s
  SdkWorker::PublishGameTime(100.3);
  EXPECT_FALSE(Within(ran, std::chrono::milliseconds(600))) << "0.3 game seconds are not 0.4, however long they take";
  SdkWorker::PublishGameTime(100.41);
  EXPECT_TRUE(Within(ran, std::chrono::milliseconds(2000)));
}

TEST(SdkWorker, WaitingForIdleRunsTheDelayedJobsOfAStoppedGameClock) {
  GameClock clock;
  SdkWorker worker;
  std::atomic<bool> ran{false};
  worker.Post([&] { ran = true; }, 30);
  worker.WaitIdle();
  EXPECT_TRUE(ran);
}

TEST(SdkWorker, RealDelaysStillCountRealSeconds) {
  SdkWorker worker;
  std::atomic<bool> ran{false};
  const auto start = std::chrono::steady_clock::now();
  worker.Post([&] { ran = true; }, 0.05);
  worker.WaitIdle();
  EXPECT_TRUE(ran);
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(50));
}
