/*
 * Follows a singleton through a missing instance, lazy initialisation, a duplicate and the loss of
 * the first instance. The static inits counter shows when Init runs.
 */
#include <gtest/gtest.h>

#include "platform/engine/singleton_component.h"
#include "support/test_app.h"

class TestFlock : public SingletonComponent<TestFlock> {
 public:
  static inline int inits = 0;

 protected:
  void Init() override { ++inits; }
};

TEST(SingletonComponent, FoundLazilyInitialisedOnceAndReportedWhenMissingOrDuplicated) {
  TestApp app;
  // The counter is static and outlives a test, so it is reset for repeated runs in one process.
  TestFlock::inits = 0;
  EXPECT_EQ(TestFlock::instance(), nullptr);
  EXPECT_EQ(app.CountLogged("TestFlock is nothing"), 1);

  GameObject* go = GameObject::Create("TestFlock");
  auto* first = go->AddComponent<TestFlock>();
  EXPECT_EQ(TestFlock::inits, 0);  // nothing runs before the first access
  EXPECT_EQ(TestFlock::instance(), first);
  EXPECT_EQ(TestFlock::instance(), first);
  EXPECT_EQ(TestFlock::inits, 1);
  EXPECT_TRUE(go->dontDestroyOnLoad());

  GameObject::Create("second")->AddComponent<TestFlock>();
  // The duplicate is reported as it is added, before instance() is asked for again.
  EXPECT_EQ(app.CountLogged("TestFlock is duplicated"), 1);
  EXPECT_EQ(TestFlock::instance(), first);  // the second one is left alone

  GameObject::Destroy(go);
  // Destruction is deferred, so without this step the first instance would still be found.
  app.Step();
  TestFlock* again = TestFlock::instance();  // searched anew after the first was destroyed
  ASSERT_NE(again, nullptr);
  EXPECT_NE(again, first);
  EXPECT_EQ(TestFlock::inits, 2);
}
