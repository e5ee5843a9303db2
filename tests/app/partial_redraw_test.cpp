// The game's own scene in a real GL context (X under Xvfb, else EGL "offscreen"): over a scripted minute of
// play, the picture the renderer keeps and only partly redraws equals the one drawn whole, pixel for pixel.
#include <gtest/gtest.h>

#include <cstring>

#include "app/main_scene.h"
#include "core/wall_clock.h"
#include "platform/engine/application.h"
#include "platform/engine/time.h"
#include "platform/render/gl_renderer.h"
#include "state/data_manager.h"
#include "support/gl_context.h"
#include "support/test_app.h"

namespace {
// Draws every fifth frame partly (a slower frame rate, as far as the renderer knows); at the times asked, also whole
// with a second renderer, and compares.
class TwoRenderers : public AppBackend {
 public:
  void EndFrame() override {
    if (++frame_ % 5 != 0 && !compareNow) return;
    partial.SetDrawableSize(540, 960);
    partial.Render();
    if (partial.stats().redrawnPixels > 0 && partial.stats().redrawnPixels < 640 * 1138) ++partlyDrawn;
    if (!compareNow) return;
    compareNow = false;
    full.SetDrawableSize(540, 960);
    full.Render();
    int w1 = 0, h1 = 0, w2 = 0, h2 = 0;
    const auto a = partial.ReadFrame(w1, h1), b = full.ReadFrame(w2, h2);
    ASSERT_EQ(a.size(), b.size());
    size_t differing = 0;
    for (size_t i = 0; i < a.size(); i += 4) differing += std::memcmp(&a[i], &b[i], 4) != 0;
    EXPECT_EQ(differing, 0u) << "pixels differ at " << Time::realtimeSinceStartup() << " s";
    ++compared;
  }
  GlRenderer partial, full;
  bool compareNow = false;
  int compared = 0, partlyDrawn = 0;

 private:
  int frame_ = 0;
};

TEST(PartialRedraw, AScriptedMinuteOfPlayLooksAsIfEveryFrameWereDrawnWhole) {
  if (!MakeGlContext(540, 960)) GTEST_SKIP() << "no GL 3.3 context here";
  TestApp app;
  // The device clock follows the simulated one, so clock mode turns its digits as the minute runs.
  const int64_t start = WallClock::LocalNowTicks();
  WallClock::SetSource([start] { return start + static_cast<int64_t>(Time::realtimeSinceStartup() * 1e7); });
  app.device().SetWindowSize(540, 960);
  Screen::SetResolution(640, 1138, false);
  DataManager::tutorial_status = P3_END;
  DataManager::whatsNewVersion = Application::version();
  DataManager::UserGold = 50000;
  for (int kind : {0, 7, 13, 20}) DataManager::AddPlayerFish(kind, DateTime::Now(), 1.8f);
  DataManager::SavePlayerFishList();
  TwoRenderers renderers;
  renderers.full.skipUnchanged = false;
  app.app().AddBackend(&renderers);
  app.scene().Build([] { BuildMainScene(); });
  std::string error;
  ASSERT_TRUE(app.device().LoadScript(R"(
    at 3 tap 270 560              # a pellet and a ripple
    at 5 tap 120 400
    at 8 click menu/shop
    at 10 click Shop/container/Scroll View/Viewport/Content/Button5
    at 11.5 click btnOK           # a fish bought
    at 14 click btnOK
    at 16 click Shop/container/BtnBack
    at 19 click menu/clock
    at 37 back                    # out of clock mode
    at 40 click menu/options
    at 43 click Options/container/BtnBack
    at 47 click menu/cleanup      # the cleaning popup follows
    at 53 click btnOK
    at 56 tap 300 700
  )",
                                      error))
      << error;
  // After each event, some while a panel fades, pops in or out, and while the clock runs.
  const double checks[] = {2.0,  3.2,  3.6,  5.4,  8.1,  8.3,  10.2, 11.7, 12.0, 14.2, 16.1, 16.4, 19.2, 21.0,
                           26.5, 33.0, 37.2, 37.5, 40.1, 40.3, 43.2, 47.3, 50.2, 53.1, 53.3, 56.2, 58.0, 60.0};
  bool sawClockMode = false;
  for (double t : checks) {
    app.RunSeconds(t - Time::realtimeSinceStartup());
    renderers.compareNow = true;
    app.Step();
    sawClockMode = sawClockMode || DataManager::isClockMode;
  }
  EXPECT_TRUE(sawClockMode) << "the script went into clock mode";
  EXPECT_FALSE(DataManager::isClockMode) << "and out of it";
  EXPECT_EQ(renderers.compared, static_cast<int>(std::size(checks)));
  EXPECT_GT(DataManager::player_fish_list.size(), 4u) << "the script bought a fish";
  EXPECT_GT(renderers.partlyDrawn, 150) << "most frames drew only a part of the picture";
  app.app().RemoveBackend(&renderers);
}
}  // namespace
