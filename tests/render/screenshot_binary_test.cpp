// The built binary in a window (X under Xvfb, else EGL "offscreen"): with --fast and --seed the frame at a
// game time is the same picture on every run, so screenshots can be compared across builds.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "support/temp_dir.h"

namespace {
std::string Shot(const TempDir& dir, const std::string& name, const std::string& seed) {
  const std::string binary = std::string(PONDREL_BINARY_DIR) + "/pondrel";
  const std::string png = dir.File(name + ".png");
  // Mesa's allocations outlive the leak checker's view of them; the game's own leaks are checked headless.
  const std::string env = std::string(std::getenv("DISPLAY") ? "" : "SDL_VIDEODRIVER=offscreen ") +
                          "ASAN_OPTIONS=detect_leaks=0:abort_on_error=1 LP_NUM_THREADS=0 ";
  const std::string cmd = env + "'" + binary + "' --fast --seed " + seed + " --demo tank --data-dir '" +
                          dir.File(name) + "' --screenshot '" + png + "' --screenshot-at 0.5 > /dev/null 2>&1";
  EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
  return ReadFile(png);
}

TEST(ScreenshotBinary, FastRunsWithOneSeedGiveTheSamePicture) {
  if (!std::filesystem::exists(std::string(PONDREL_BINARY_DIR) + "/pondrel")) GTEST_SKIP() << "pondrel is not built";
  TempDir dir;
  const std::string a = Shot(dir, "a", "7"), b = Shot(dir, "b", "7"), c = Shot(dir, "c", "8");
  ASSERT_GT(a.size(), 1000u);
  EXPECT_TRUE(a == b) << "the same seed, the same picture";
  EXPECT_FALSE(a == c) << "another seed, another swim";
}
}  // namespace
