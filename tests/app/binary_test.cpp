// The pondrel binary as a player or a script starts it.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <string>

#include "core/date_time.h"
#include "support/run_command.h"
#include "support/temp_dir.h"
#include "support/time_peers.h"

namespace {
struct Result {
  int code;
  std::string output;
  double seconds;
};

Result RunPondrel(const std::string& args) {
  // Bounded, so a run that hangs fails its test instead of the whole suite.
  const auto t0 = std::chrono::steady_clock::now();
  std::string out;
  const int code = RunCommand("timeout -k 5 60 " + std::string(PONDREL_BINARY_DIR) + "/pondrel " + args, out);
  const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  return {code, out, s};
}
}  // namespace

TEST(Binary, HeadlessFastRunSynchronisesDressesTheTankAndKeepsTheSave) {
  // A time server of the test's own on loopback (never a public one) answering with noon UTC on a day after
  // this build (an older time is no answer), and a stored choice of dressing.
  const DateTime noonUtc = RecentUtc().AddHours(12);
  const DateTime local = DateTime::UtcToLocal(noonUtc);
  ScriptedNtpPeer ntp([&](const std::vector<uint8_t>&) { return NtpAnswer(NtpSeconds(noonUtc), 0); });
  TempDir dir;
  WriteFile(dir.File("config.json"), "{\"time\": {\"ntp_servers\": [\"" + ntp.address() +
                                         "\"], \"daytime_server\": \"127.0.0.1:" + std::to_string(ClosedTcpPort()) +
                                         "\"}}");
  WriteFile(dir.File("PondrelData.svk"),
            R"({"UserGold":{"__type":"int","value":1234},"bg_type":{"__type":"int","value":5},)"
            R"("substrate":{"__type":"int","value":2},"SubstrateMax":{"__type":"int","value":2},)"
            R"("deco":{"__type":"int","value":3},"plant":{"__type":"int","value":1}})");
  const Result r = RunPondrel("--headless --fast --run-seconds 10 --config " + dir.File("config.json") +
                              " --data-dir " + dir.path() + " --log " + dir.File("log.txt"));
  ASSERT_EQ(r.code, 0) << r.output;
  EXPECT_GE(ntp.requests(), 1);
  const std::string log = ReadFile(dir.File("log.txt"));
  EXPECT_NE(log.find("pondrel "), std::string::npos);
  EXPECT_NE(log.find("UDP SYNCED Server=" + local.ToString().substr(0, 10)), std::string::npos) << log;
  for (const char* dressed : {"Main: bg_type 5", "Main: substrate 2", "Main: deco 3", "Main: plant 1"})
    EXPECT_NE(log.find(dressed), std::string::npos) << dressed << "\n" << log;
  EXPECT_EQ(log.find("Exception"), std::string::npos) << log;

  // The save kept what it had and gained the server's first day (not the device's date).
  const auto save = nlohmann::json::parse(ReadFile(dir.File("PondrelData.svk")));
  EXPECT_EQ(save.at("UserGold").at("value"), 1234);
  EXPECT_EQ(save.at("deco").at("value"), 3);
  const DateTime firstDay(save.at("start_time").at("value").at("ticks").get<int64_t>());
  EXPECT_EQ(firstDay.Date(), local.Date()) << firstDay.ToString();
}

TEST(Binary, BadCommandLinesAndSettingsStopWithExitCode2) {
  TempDir dir;
  WriteFile(dir.File("bad.json"), "{\"time\": {\"daytime_server\": 13}}");
  Result r = RunPondrel("--headless --config " + dir.File("bad.json") + " --data-dir " + dir.path());
  EXPECT_EQ(r.code, 2);
  EXPECT_NE(r.output.find(dir.File("bad.json")), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("time.daytime_server"), std::string::npos) << r.output;

  WriteFile(dir.File("bad.txt"), "at 1 jump\n");
  r = RunPondrel("--headless --fast --run-seconds 1 --input " + dir.File("bad.txt") + " --data-dir " + dir.path());
  EXPECT_EQ(r.code, 2);
  EXPECT_NE(r.output.find("unknown event 'jump'"), std::string::npos) << r.output;

  EXPECT_EQ(RunPondrel("--window 12 --headless").code, 2);
  EXPECT_EQ(RunPondrel("--headless --fast --screenshot " + dir.File("s.png") + " --data-dir " + dir.path()).code, 2);
  EXPECT_EQ(RunPondrel("--no-such-flag").code, 2);
  r = RunPondrel("--version");
  EXPECT_EQ(r.code, 0);
  EXPECT_NE(r.output.find("pondrel "), std::string::npos);
  r = RunPondrel("--help");
  EXPECT_EQ(r.code, 0);
  // What a new player needs: the demos as they are parsed, the keys, the time servers and where to read on.
  for (const char* text : {"--run-seconds", "tank [KIND...]", "Escape", "LC_MESSAGES", "time.ntp_servers",
                           "ntp.nict.jp", "pondrel(6)"})
    EXPECT_NE(r.output.find(text), std::string::npos) << text;
  EXPECT_EQ(r.output.find("BG SUBSTRATE"), std::string::npos);
  EXPECT_EQ(r.output.find("README"), std::string::npos) << "no README is installed";
}

// Files a hostile tester hands the binary: each stops it at once with exit code 2 and a message naming the
// file, instead of a crash (a number beyond a double, deep nesting), a hang (a FIFO) or memory without end
// (/dev/zero).
TEST(Binary, HostileSettingsAndScriptsStopWithExitCode2) {
  TempDir dir;
  WriteFile(dir.File("huge-number.json"), R"({"x": 1e400})");
  std::string deep;
  for (int i = 0; i < 50000; ++i) deep += "{\"a\":";
  WriteFile(dir.File("deep.json"), deep + "1" + std::string(50000, '}'));
  WriteFile(dir.File("wrong-section.json"), R"({"cloud": "x"})");
  ASSERT_EQ(mkfifo(dir.File("fifo").c_str(), 0600), 0);
  const std::string run = " --headless --fast --run-seconds 1 --data-dir " + dir.path();
  struct Case {
    std::string args;
    std::string named;  // the message names this
  } cases[] = {
      {"--config " + dir.File("huge-number.json"), dir.File("huge-number.json")},
      {"--config " + dir.File("deep.json"), dir.File("deep.json")},
      {"--config " + dir.File("wrong-section.json"), "key \"cloud\""},
      {"--config " + dir.File("fifo"), dir.File("fifo")},
      {"--config /dev/zero", "/dev/zero"},
      {"--input " + dir.File("fifo"), dir.File("fifo")},
      {"--input /dev/zero", "/dev/zero"},
  };
  for (const Case& c : cases) {
    const Result r = RunPondrel(c.args + run);
    EXPECT_EQ(r.code, 2) << c.args << "\n" << r.output.substr(0, 400);
    EXPECT_NE(r.output.find(c.named), std::string::npos) << c.args << "\n" << r.output.substr(0, 400);
  }
  const Result r = RunPondrel("--headless --fast --run-seconds 1 --data-dir \"\"");
  EXPECT_EQ(r.code, 2);
  EXPECT_NE(r.output.find("--data-dir"), std::string::npos) << r.output;
}
