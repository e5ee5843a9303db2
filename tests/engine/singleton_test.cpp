#include <gtest/gtest.h>

#include "core/singleton_component.h"
#include "support/test_app.h"

class BoidsManager : public SingletonComponent<BoidsManager> {
 public:
  static inline int inits = 0;

 protected:
  void Init() override { ++inits; }
};

TEST(SingletonComponent, FoundLazilyInitialisedOnceAndReportedWhenMissingOrDuplicated) {
  TestApp app;
  EXPECT_EQ(BoidsManager::instance(), nullptr);
  EXPECT_EQ(app.CountLogged("BoidsManager is nothing"), 1);

  GameObject* go = GameObject::Create("BoidsManager");
  auto* first = go->AddComponent<BoidsManager>();
  EXPECT_EQ(BoidsManager::inits, 0);  // nothing runs before the first access
  EXPECT_EQ(BoidsManager::instance(), first);
  EXPECT_EQ(BoidsManager::instance(), first);
  EXPECT_EQ(BoidsManager::inits, 1);
  EXPECT_TRUE(go->dontDestroyOnLoad());

  GameObject::Create("second")->AddComponent<BoidsManager>();
  EXPECT_EQ(app.CountLogged("BoidsManager is duplicated"), 1);
  EXPECT_EQ(BoidsManager::instance(), first);  // the second one is left alone

  GameObject::Destroy(go);
  app.Step();
  BoidsManager* again = BoidsManager::instance();  // searched anew after the first was destroyed
  ASSERT_NE(again, nullptr);
  EXPECT_NE(again, first);
  EXPECT_EQ(BoidsManager::inits, 2);
}
