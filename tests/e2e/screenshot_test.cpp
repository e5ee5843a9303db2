// The windowed game under Xvfb: the scene demo's screenshot against a reference picture.
#include <gtest/gtest.h>
#include <stb_image.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "support/temp_dir.h"

namespace {

struct Picture {
  int w = 0, h = 0;
  std::vector<uint8_t> rgb;
  bool Load(const std::string& path) {
    int n = 0;
    stbi_uc* d = stbi_load(path.c_str(), &w, &h, &n, 3);
    if (!d) return false;
    rgb.assign(d, d + static_cast<size_t>(w) * h * 3);
    stbi_image_free(d);
    return true;
  }
  const uint8_t* At(int x, int y) const { return &rgb[(static_cast<size_t>(y) * w + x) * 3]; }
};

std::string Shell(const std::string& dir, const std::string& args) {
  // Leak checking is off: Mesa and X keep allocations alive until exit, which LeakSanitizer reports.
  return "cd " + dir + " && ASAN_OPTIONS=detect_leaks=0 ALSOFT_DRIVERS=null xvfb-run -a -s '-screen 0 1280x1024x24' " +
         std::string(PONDREL_BINARY_DIR) + "/pondrel --data-dir " + dir + "/data --log " + dir + "/log.txt " + args +
         " > " + dir + "/out.txt 2>&1";
}

// Mean absolute difference of 16 x 16 cell averages, 0-255, and the share of cells that differ by more
// than 40: robust to bubbles and a bending body that moved a few pixels between runs.
double CellDifference(const Picture& a, const Picture& b, double* farShare) {
  const int cell = 16;
  double sum = 0;
  int cells = 0;
  int far = 0;
  for (int cy = 0; cy + cell <= a.h; cy += cell) {
    for (int cx = 0; cx + cell <= a.w; cx += cell) {
      double d = 0;
      for (int c = 0; c < 3; ++c) {
        double sa = 0, sb = 0;
        for (int y = cy; y < cy + cell; ++y)
          for (int x = cx; x < cx + cell; ++x) {
            sa += a.At(x, y)[c];
            sb += b.At(x, y)[c];
          }
        d += std::abs(sa - sb) / (cell * cell);
      }
      d /= 3;
      sum += d;
      far += d > 40;
      ++cells;
    }
  }
  *farShare = cells ? static_cast<double>(far) / cells : 1;
  return cells ? sum / cells : 255;
}

TEST(ScreenshotTest, SceneDemoShowsBackgroundSkinnedMeshAndBubbles) {
  TempDir dir;
  const std::string shot = dir.path() + "/scene.png";
  // Simulated time and a fixed seed: the same picture on every run, however busy the machine.
  const std::string args = "--demo scene standin --fast --seed 7 --screenshot " + shot + " --screenshot-at 1";
  ASSERT_EQ(std::system(Shell(dir.path(), args).c_str()), 0);
  Picture pic;
  ASSERT_TRUE(pic.Load(shot));
  // The screenshot is the window's picture, at the window's size.
  ASSERT_EQ(pic.w, 540);
  ASSERT_EQ(pic.h, 960);

  int orange = 0, bubble = 0, water = 0;
  for (int y = 0; y < pic.h; ++y) {
    for (int x = 0; x < pic.w; ++x) {
      const uint8_t* p = pic.At(x, y);
      if (p[0] > p[2] + 40 && p[0] > 60) ++orange;           // the lit skinned body
      if (p[0] > 150 && p[1] > 170 && p[2] > 180) ++bubble;  // bubble rims
      if (p[2] > p[0] + 30 && p[2] >= p[1]) ++water;         // the blue background
    }
  }
  const int total = pic.w * pic.h;
  EXPECT_GT(orange, total / 50) << "skinned mesh missing";
  EXPECT_GT(bubble, 300) << "bubbles missing";
  EXPECT_GT(water, total / 2) << "background missing";

  const std::string refPath = std::string(PONDREL_SOURCE_DIR) + "/tests/e2e/reference/scene_demo.png";
  if (const char* update = std::getenv("PONDREL_UPDATE_REFERENCE"); update && *update) {
    std::filesystem::copy_file(shot, refPath, std::filesystem::copy_options::overwrite_existing);
  }
  Picture ref;
  ASSERT_TRUE(ref.Load(refPath)) << refPath;
  ASSERT_EQ(ref.w, pic.w);
  ASSERT_EQ(ref.h, pic.h);
  double farShare = 0;
  const double mean = CellDifference(pic, ref, &farShare);
  std::printf("cell difference from the reference: mean %.2f, cells far off %.2f%%\n", mean, farShare * 100);
  EXPECT_LT(mean, 6.0) << "mean cell difference from the reference";
  EXPECT_LT(farShare, 0.03) << "share of cells far from the reference";
}

TEST(ScreenshotTest, LandscapeWindowRendersLandscapeAndBadOptionsFail) {
  TempDir dir;
  const std::string shot = dir.path() + "/wide.png";
  ASSERT_EQ(
      std::system(
          Shell(dir.path(), "--demo scene --window 960x540 --screenshot " + shot + " --screenshot-at 0.2").c_str()),
      0);
  Picture pic;
  ASSERT_TRUE(pic.Load(shot));
  EXPECT_EQ(pic.w, 960);
  EXPECT_EQ(pic.h, 540);
  EXPECT_NE(std::system(Shell(dir.path(), "--demo no_such_demo --run-seconds 1").c_str()), 0);
}

}  // namespace
