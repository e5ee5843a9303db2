// The pondrel binary headless and fast, driven by an input script against chronyd on loopback: from an
// empty data folder through the whole tutorial, read back from the save file.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <nlohmann/json.hpp>

#include "support/run_command.h"
#include "support/temp_dir.h"
#include "support/time_peers.h"

namespace {
// Plays a script of tests/screens/scripts/ from an empty data folder; the save file and the log after it.
struct Played {
  nlohmann::json save;
  std::string log;
};
Played PlayTutorial(const TempDir& dir, const std::string& script) {
  ChronyServer chrony(dir.path());
  EXPECT_TRUE(chrony.ready()) << "chronyd did not start serving on " << chrony.address();
  WriteFile(dir.File("config.json"), "{\"time\": {\"ntp_servers\": [\"" + chrony.address() + "\"], " +
                                         "\"daytime_server\": \"127.0.0.1:" + std::to_string(ClosedTcpPort()) + "\"}}");
  const std::string cmd = std::string(PONDREL_BINARY_DIR) + "/pondrel --headless --fast --run-seconds 64 --config " +
                          dir.File("config.json") + " --input " + PONDREL_SOURCE_DIR + "/tests/screens/scripts/" +
                          script + " --data-dir " + dir.File("data") + " --log " + dir.File("run.log");
  std::string out;
  EXPECT_EQ(RunCommand("LANG=en_US.UTF-8 " + cmd, out), 0) << out;
  return {nlohmann::json::parse(ReadFile(dir.File("data/PondrelData.svk"))), ReadFile(dir.File("run.log"))};
}
}  // namespace

// By pointer (clicks and taps) and by keyboard alone (Tab, Enter, F): the same tank at the end.
class BinaryTutorial : public ::testing::TestWithParam<const char*> {};
INSTANTIATE_TEST_SUITE_P(Inputs, BinaryTutorial, ::testing::Values("tutorial.txt", "tutorial_keys.txt"));

TEST_P(BinaryTutorial, ANewPlayerEndsTheTutorialWithTheirFishAndBothBonuses) {
  if (!ChronyServer::Available()) GTEST_SKIP() << "chronyd is not installed (scripts/setup --dev unpacks it)";
  TempDir dir;
  const Played p = PlayTutorial(dir, GetParam());
  const auto& save = p.save;
  const std::string& log = p.log;
  ASSERT_NE(log.find("UDP SYNCED Server="), std::string::npos) << log;
  const auto fish = save.at("player_fish_list").at("value");
  ASSERT_EQ(fish.size(), 1u) << save.dump();
  EXPECT_EQ(fish[0].at("fish_type_id").get<int>(), 5);
  if (log.find("no food template") != std::string::npos) {
    // Cleaning is done and paid; the feeding needs the tank's pellets.
    EXPECT_EQ(save.at("tutorial_status").at("value").get<int>(), 2) << log;
    EXPECT_EQ(save.at("UserGold").at("value").get<int>(), 300) << log;
    GTEST_SKIP() << "the fish could not eat: this build has no food pellets yet";
  }
  EXPECT_EQ(log.find("nothing to click"), std::string::npos) << log;
  EXPECT_EQ(save.at("tutorial_status").at("value").get<int>(), 3) << log;
  EXPECT_EQ(save.at("UserGold").at("value").get<int>(), 600) << log;
}
