/*
 * Saves a window's size, position and fullscreen state to a data folder and loads them back, as
 * two runs of the app would. Load returns false when there is no file or its content is refused,
 * and the window definition passed in then keeps its defaults.
 */
#include "app/window_memory.h"

#include <gtest/gtest.h>

#include <fstream>

#include "support/temp_dir.h"
#include "support/test_app.h"

namespace {
TEST(WindowMemory, KeepsSizePositionAndFullscreenAcrossRuns) {
  TestApp app;
  const WindowMemory memory(app.dataDir());
  SdlDevice::WindowDef def;
  EXPECT_FALSE(memory.Load(def)) << "no file yet: the default window";
  EXPECT_EQ(def.x, -1);
  SdlDevice::WindowDef left{720, 1280, "Pondrel", false, 40, 60, true};
  ASSERT_TRUE(memory.Save(left));
  // A separate definition, so the values checked below can only have come from the file.
  SdlDevice::WindowDef back;
  ASSERT_TRUE(memory.Load(back));
  EXPECT_EQ(back.width, 720);
  EXPECT_EQ(back.height, 1280);
  EXPECT_EQ(back.x, 40);
  EXPECT_EQ(back.y, 60);
  EXPECT_TRUE(back.fullscreen);
}

TEST(WindowMemory, BrokenFilesGiveTheDefaultWindow) {
  const char* cases[] = {
      "not json",
      "[]",
      R"({"width": 720, "height": 1280, "x": 0, "y": 0})",                          // no fullscreen
      R"({"width": 10, "height": 1280, "x": 0, "y": 0, "fullscreen": false})",      // too small
      R"({"width": 720, "height": 99999, "x": 0, "y": 0, "fullscreen": false})",    // too big
      R"({"width": "720", "height": 1280, "x": 0, "y": 0, "fullscreen": false})",   // wrong type
      R"({"width": 720, "height": 1280, "x": 1e12, "y": 0, "fullscreen": false})",  // off any screen
  };
  for (const char* text : cases) {
    TestApp app;
    // The temporary stream closes at the end of this statement, so the text is on disk before Load
    // reads it.
    std::ofstream(app.dataDir() + "/window.json") << text;
    const WindowMemory memory(app.dataDir());
    SdlDevice::WindowDef def;
    EXPECT_FALSE(memory.Load(def)) << text;
    // Several cases hold a valid width of 720; getting 540 shows that a refused file is not
    // applied in part.
    EXPECT_EQ(def.width, 540) << text;
    EXPECT_EQ(def.height, 960) << text;
    EXPECT_TRUE(app.Logged("Window: ignoring")) << text;
  }
}
}  // namespace
