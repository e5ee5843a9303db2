/*
 * Checks what the main screen's manager does at start-up: which sounds it begins to loop, how wide
 * it sets the camera's view, and that its start-up work is not repeated when the save cannot be
 * read. The sound tests use the screen fixture, which runs the start-up frames itself, while the
 * other two build a small scene of their own.
 */
#include "screens/ui_manager.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <thread>

#include "clock/time_server.h"
#include "platform/render/camera.h"
#include "screens/screen_fixture.h"
#include "state/data_manager.h"
#include "support/time_peers.h"

namespace {
// The stored sound choices are written before the scene starts.
class StartUpSoundTest : public ScreenFixture, public ::testing::WithParamInterface<std::pair<int, bool>> {
 protected:
  // SetUp calls this while building the scene, before it runs any frame, so the start-up finds
  // these choices. The flag keeps SetUp from clearing the plays that the test looks at.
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
  // With a stored 0 no i matches, so none of the five music clips may loop.
  for (int i = 1; i <= 5; ++i) EXPECT_EQ(Looping("clip" + std::to_string(i)), i == bgm) << i;
  EXPECT_EQ(Looping("clip0"), water);
}

INSTANTIATE_TEST_SUITE_P(Choices, StartUpSoundTest,
                         ::testing::Values(std::pair{0, false}, std::pair{3, true}, std::pair{5, false}),
                         [](const auto& info) {
                           return "Bgm" + std::to_string(info.param.first) + (info.param.second ? "Water" : "NoWater");
                         });

TEST(UIManagerFov, WidensTheViewForPortraitScreens) {
  TestApp app;
  Camera* cam = GameObject::Create("Main Camera")->AddComponent<Camera>();
  auto* ui = GameObject::Create("UIManager")->AddComponent<UIManager>();
  // The portrait case follows from the square one: 11.25 / 0.5625 = 20. The wide screen keeps
  // 11.25.
  for (const auto& [aspect, fov] : {std::pair{0.5625f, 20.f}, std::pair{1.f, 11.25f}, std::pair{1.7777f, 11.25f}}) {
    cam->SetAspect(aspect);
    ui->UpdateFov();
    EXPECT_NEAR(cam->fieldOfView, fov, 1e-4) << aspect;
  }
}

// A save file that exists but cannot be read fails the start-up's reads; the start-up still runs once, so
// the time servers get one request, not one a frame.
TEST(UIManagerStartUp, RunsOnceWhenTheSaveFileCannotBeRead) {
  TestApp app;
  std::filesystem::create_directory(app.dataDir() + "/PondrelData.svk");
  ScriptedNtpPeer peer([](const std::vector<uint8_t>&) { return NtpAnswer(NtpSeconds(RecentUtc()), 0); });
  TimeServer::serverList = {peer.address()};
  TimeServer::udpTimeoutMs = 150;
  TimeServer::daytimeTimeoutMs = 50;
  // A closed port makes the fallback server fail quickly, so the scripted peer is the one source
  // of time and its request count is meaningful.
  TimeServer::daytimeServer = "127.0.0.1:" + std::to_string(ClosedTcpPort());
  app.scene().Build([] {
    GameObject* go = GameObject::Create("UIManager");
    go->AddComponent<UIManager>();
    go->AddComponent<TimeServer>();
  });
  // Sixty frames give a start-up that was retried each frame plenty of chances to show up as extra
  // requests.
  for (int frame = 0; frame < 60; ++frame) {
    app.Step();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));  // lets each request finish in real time
  }
  EXPECT_EQ(app.CountLogged("resolutionChanged"), 1);
  EXPECT_EQ(peer.requests(), 1);
  EXPECT_TRUE(app.Logged("PondrelData.svk: cannot read the save file (it is a folder, not a file)"));
}
