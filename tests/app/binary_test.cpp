// The pondrel binary as a player or a script starts it.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "support/temp_dir.h"

namespace {
struct Result {
  int code;
  std::string output;
  double seconds;
};

Result RunPondrel(const std::string& args) {
  const std::string cmd = std::string(PONDREL_BINARY_DIR) + "/pondrel " + args + " 2>&1";
  const auto t0 = std::chrono::steady_clock::now();
  FILE* p = popen(cmd.c_str(), "r");
  std::string out;
  char buf[4096];
  while (size_t n = fread(buf, 1, sizeof buf, p)) out.append(buf, n);
  const int status = pclose(p);
  const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, out, s};
}
}  // namespace

TEST(Binary, HeadlessFastRunEndsCleanlyAndLogs) {
  TempDir dir;
  const Result r =
      RunPondrel("--headless --fast --run-seconds 10 --data-dir " + dir.path() + " --log " + dir.File("log.txt"));
  EXPECT_EQ(r.code, 0) << r.output;
  EXPECT_NE(ReadFile(dir.File("log.txt")).find("pondrel "), std::string::npos);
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
  EXPECT_NE(r.output.find("--run-seconds"), std::string::npos);
}
