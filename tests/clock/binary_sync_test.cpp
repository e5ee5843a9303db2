// The pondrel binary against chronyd on loopback: the first synchronisation fixes the tank's first day in
// the save file from the server's time, whatever the device clock says. Fast frames last at least 50 us of
// real time, so five seconds of game time leave the loopback exchange ample room.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <nlohmann/json.hpp>

#include "support/run_command.h"
#include "support/temp_dir.h"
#include "support/time_peers.h"

namespace {

// The stored first day as ticks, or -1.
int64_t StoredStartTime(const std::string& saveFile) {
  try {
    const auto j = nlohmann::json::parse(ReadFile(saveFile));
    return j.at("start_time").at("value").at("ticks").get<int64_t>();
  } catch (const std::exception&) {
    return -1;
  }
}
}  // namespace

TEST(BinarySync, HeadlessRunStoresTheServersDayEvenWithTheDeviceClockMoved) {
  if (!ChronyServer::Available()) GTEST_SKIP() << "chronyd is not installed (scripts/setup --dev unpacks it)";
  TempDir dir;
  ChronyServer chrony(dir.path());
  ASSERT_TRUE(chrony.ready()) << "chronyd did not start serving on " << chrony.address();
  WriteFile(dir.File("config.json"), "{\"time\": {\"ntp_servers\": [\"" + chrony.address() + "\"], " +
                                         "\"daytime_server\": \"127.0.0.1:" + std::to_string(ClosedTcpPort()) + "\"}}");
  const std::string args = " --headless --fast --run-seconds 5 --config " + dir.File("config.json");
  const std::string pondrel = std::string(PONDREL_BINARY_DIR) + "/pondrel";

  std::string out;
  ASSERT_EQ(RunCommand(pondrel + args + " --data-dir " + dir.File("a") + " --log " + dir.File("a.log"), out), 0) << out;
  EXPECT_NE(ReadFile(dir.File("a.log")).find("UDP SYNCED Server="), std::string::npos) << out;
  const int64_t first = StoredStartTime(dir.File("a/PondrelData.svk"));
  const int64_t now = DateTime::Now().Ticks();
  EXPECT_LT(std::llabs(first - now), 60 * TimeSpan::TicksPerSecond) << out;

  if (access("/usr/bin/faketime", X_OK) != 0) GTEST_SKIP() << "faketime is not installed";
  out.clear();
  ASSERT_EQ(RunCommand("ASAN_OPTIONS=verify_asan_link_order=0 faketime -f +40d " + pondrel + args + " --data-dir " +
                           dir.File("b") + " --log " + dir.File("b.log"),
                       out),
            0)
      << out;
  EXPECT_NE(ReadFile(dir.File("b.log")).find("UDP SYNCED Server="), std::string::npos) << out;
  EXPECT_LT(std::llabs(StoredStartTime(dir.File("b/PondrelData.svk")) - now), 60 * TimeSpan::TicksPerSecond) << out;
}
