/*
 * Checks delayed and repeating calls that a component schedules by name. They fire in game time,
 * on the first frame at or after their due time, and can be cancelled by name or all together. A
 * callback may itself schedule the next call under the same name.
 */
#include <gtest/gtest.h>

#include "support/test_app.h"

#include "platform/engine/game_object.h"
#include "platform/engine/time.h"

namespace {
struct Host : Component {};
}  // namespace

TEST(TimedCalls, RunInTheFrameTheyFallDueAndCanBeCancelled) {
  TestApp app;
  auto* h = GameObject::Create("TimeServer")->AddComponent<Host>();
  std::vector<std::string> fired;
  std::vector<double> at;
  h->Invoke("SyncDateRetry", 3.0, [&] {
    fired.push_back("retry");
    at.push_back(Time::time());
  });
  h->Invoke("Other", 1.0, [&] { fired.push_back("other"); });
  h->Invoke("Cancelled", 2.0, [&] { fired.push_back("cancelled"); });
  EXPECT_TRUE(h->IsInvoking("SyncDateRetry"));
  h->CancelInvoke("Cancelled");
  EXPECT_FALSE(h->IsInvoking("Cancelled"));
  app.RunSeconds(4.0);
  // Calls fire by due time, not in the order they were scheduled: "other" at 1 s comes before
  // "retry" at 3 s.
  EXPECT_EQ(fired, (std::vector<std::string>{"other", "retry"}));
  ASSERT_EQ(at.size(), 1u);
  EXPECT_GE(at[0], 3.0 - 1e-6);
  EXPECT_LT(at[0], 3.0 + 1.0 / 30 + 1e-6);
  EXPECT_FALSE(h->IsInvoking());
}

TEST(TimedCalls, RepeatingUntilCancelledAll) {
  TestApp app;
  auto* h = GameObject::Create("h")->AddComponent<Host>();
  int polls = 0;
  h->InvokeRepeating("CheckNetwork", 1.0, 1.0, [&] { ++polls; });
  h->Invoke("Later", 10.0, [&] { polls += 100; });
  app.RunSeconds(3.5);
  // Over 3.5 s the repeating call fires at about 1, 2 and 3 s. The one due at 10 s would add 100,
  // so it would stand out if CancelInvoke() without a name missed it.
  EXPECT_EQ(polls, 3);
  h->CancelInvoke();
  app.RunSeconds(10.0);
  EXPECT_EQ(polls, 3);
}

TEST(TimedCalls, ACallMayScheduleAndCancelOthers) {
  TestApp app;
  auto* h = GameObject::Create("h")->AddComponent<Host>();
  std::vector<double> times;
  // The lambda refers to retry by reference in order to reschedule itself, so retry must stay
  // alive for as long as a call is pending.
  std::function<void()> retry = [&] {
    times.push_back(Time::time());
    // The size already counts the current call: 3 * (1 << 1) is 6 after the first and 3 * (1 << 2)
    // is 12 after the second. The last falls at 3 + 6 + 12 = 21 s, within the 25 s run.
    if (times.size() < 3) h->Invoke("Retry", 3.0 * (1 << times.size()), retry);  // 3, then 6, then 12
  };
  h->Invoke("Retry", 3.0, retry);
  app.RunSeconds(25.0);
  ASSERT_EQ(times.size(), 3u);
  EXPECT_NEAR(times[1] - times[0], 6.0, 0.04);
  EXPECT_NEAR(times[2] - times[1], 12.0, 0.04);
}
