#include "screens/ui_manager.h"

#include <gtest/gtest.h>

#include "platform/render/camera.h"
#include "screens/screen_fixture.h"
#include "state/data_manager.h"

namespace {
// The stored sound choices are written before the scene starts.
class StartUpSoundTest : public ScreenFixture, public ::testing::WithParamInterface<std::pair<int, bool>> {
 protected:
  void BuildMore() override {
    DataManager::BGM = GetParam().first;
    DataManager::waterSound = GetParam().second;
    keepStartUpPlays = true;
  }
  bool Looping(const std::string& clip) const {
    for (const auto& p : audio.plays())
      if (p.clip == clip && p.loop) return true;
    return false;
  }
};
}  // namespace

TEST_P(StartUpSoundTest, MusicAndWaterFollowTheStoredChoices) {
  const auto [bgm, water] = GetParam();
  ASSERT_TRUE(UIManager::IsInited());
  for (int i = 1; i <= 5; ++i) EXPECT_EQ(Looping("clip" + std::to_string(i)), i == bgm) << i;
  EXPECT_EQ(Looping("clip0"), water);
}

INSTANTIATE_TEST_SUITE_P(Choices, StartUpSoundTest,
                         ::testing::Values(std::pair{0, false}, std::pair{3, true}, std::pair{5, false}));

TEST(UIManagerFov, WidensTheViewForPortraitScreens) {
  TestApp app;
  Camera* cam = GameObject::Create("Main Camera")->AddComponent<Camera>();
  auto* ui = GameObject::Create("UIManager")->AddComponent<UIManager>();
  for (const auto& [aspect, fov] : {std::pair{0.5625f, 20.f}, std::pair{1.f, 11.25f}, std::pair{1.7777f, 11.25f}}) {
    cam->SetAspect(aspect);
    ui->UpdateFov();
    EXPECT_NEAR(cam->fieldOfView, fov, 1e-4) << aspect;
  }
}
