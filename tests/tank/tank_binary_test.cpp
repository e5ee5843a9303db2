// The tank through the real binary: ten minutes of fast play in the tank demo with a tap every 20 s.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>

#include "core/date_time.h"
#include "support/run_command.h"
#include "support/temp_dir.h"

namespace {
std::string RunPondrel(const std::string& args, int& code) {
  std::string out;
  code = RunCommand(std::string(PONDREL_BINARY_DIR) + "/pondrel " + args, out);
  return out;
}

int Count(const std::string& text, const std::string& what) {
  int n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}
}  // namespace

TEST(TankBinary, EveryPelletIsEatenAndNoFishLeavesTheWaterInTenMinutes) {
  TempDir dir;
  std::ostringstream script;
  // Taps across the upper half of the water in the portrait window, left to right and up and down.
  for (int i = 0; i < 29; ++i)
    script << "at " << 5 + 20 * i << " tap " << 150 + (i * 97) % 240 << " " << 300 + (i * 131) % 200 << "\n";
  WriteFile(dir.File("taps.txt"), script.str());
  int code = -1;
  const std::string out = RunPondrel(
      "--headless --fast --run-seconds 600 --demo tank --data-dir " + dir.path() + " --input " + dir.File("taps.txt"),
      code);
  ASSERT_EQ(code, 0) << out;
  EXPECT_EQ(Count(out, "tank demo: pellet dropped"), 29) << out;
  EXPECT_EQ(Count(out, " ate Food"), 29) << out;

  // Positions every 10 s: inside the glass (the view at mid-depth), above the bare floor (a fresh save has
  // no substrate, so the floor lies at floorY - 0.64), behind depth 0.6.
  int reports = 0, positions = 0;
  std::istringstream lines(out);
  for (std::string line; std::getline(lines, line);) {
    if (line.find("tank demo: fish at") == std::string::npos) continue;
    ++reports;
    for (size_t at = line.find('('); at != std::string::npos; at = line.find('(', at + 1)) {
      float x = 0, y = 0, z = 0;
      if (std::sscanf(line.c_str() + at, "(%f, %f, %f)", &x, &y, &z) != 3) continue;
      ++positions;
      EXPECT_LT(std::abs(x), 0.7f) << line;
      EXPECT_GT(y, -1.39f) << line;
      EXPECT_LT(y, 1.15f) << line;
      EXPECT_GT(z, 0.58f) << line;
      EXPECT_LT(z, 1.8f) << line;
    }
  }
  EXPECT_EQ(reports, 60);
  EXPECT_EQ(positions, 60 * 6);
}

// The game itself, past the tutorial, with automatic feeding on and three hungry fish: pellets fall on their
// own, the fish eat until they are full, the feeding popup opens and the stored feeding date is the end of
// the run.
TEST(TankBinary, AutomaticFeedingFillsHungryFishUntilThePopup) {
  TempDir dir;
  WriteFile(dir.File("PondrelData.svk"),
            std::string(R"({"tutorial_status":{"__type":"int","value":3},"AutoFeed":{"__type":"int","value":2},)") +
                R"("whatsNewVersion":{"__type":"string","value":")" + PONDREL_VERSION + R"("},)" +
                R"("player_fish_list":{"__type":"List<FishData>","value":[{"fish_type_id":3,"body_scale":1.5},)" +
                R"({"fish_type_id":12,"body_scale":1.5},{"fish_type_id":27,"body_scale":1.5}]}})");
  // No time server answers: the device clock stands in, and only loopback is asked.
  WriteFile(dir.File("config.json"), R"({"time":{"ntp_servers":["127.0.0.1:9"],"daytime_server":"127.0.0.1:9"}})");
  int code = -1;
  const std::string out = RunPondrel(
      "--headless --fast --run-seconds 240 --config " + dir.File("config.json") + " --data-dir " + dir.path(), code);
  ASSERT_EQ(code, 0) << out;
  EXPECT_GE(Count(out, "ate Food, satiety"), 3) << out;
  EXPECT_NE(out.find("satiety 94 -> 100"), std::string::npos) << out;  // 7 a bite with three fish
  EXPECT_EQ(Count(out, "PopupWindow: Your fish are full."), 1) << out;
  // Full fish: the feeding date is now, not the 24 h ago a full 80 % of automatic feeding would mean.
  const std::string save = ReadFile(dir.File("PondrelData.svk"));
  const size_t at = save.find("\"feed_date\"");
  ASSERT_NE(at, std::string::npos) << save;
  const size_t ticks = save.find("\"ticks\":", at);
  ASSERT_NE(ticks, std::string::npos) << save;
  const int64_t stored = std::stoll(save.substr(ticks + 8));
  EXPECT_LT(std::llabs(stored - DateTime::Now().Ticks()), 120 * TimeSpan::TicksPerSecond) << save;
}
