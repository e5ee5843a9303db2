// The real binaries: pondrel-backup-server started as a process, two headless pondrel runs driven by input
// scripts, one backing up and one restoring on a data folder of its own.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <nlohmann/json.hpp>

#include "server/peers/test_tls.h"
#include "support/run_command.h"
#include "support/temp_dir.h"

namespace {
// The clicks that bring up the transfer dialog from the main screen: the settings screen's transfer button.
const std::vector<std::string> kOpenDialog = {"menu/options", "transfer/Button"};

// A player past the tutorial with one fish, so the menu is on the main screen.
const char* kPlayingSave =
    R"({"tutorial_status":{"__type":"int","value":3},"UserGold":{"__type":"int","value":4321},)"
    R"("whatsNewVersion":{"__type":"string","value":")" PONDREL_VERSION R"("},)"
    R"("player_fish_list":{"__type":"List<FishData>","value":[{"fish_type_id":4,"body_scale":1.5}]}})";

int Pondrel(const std::string& args, std::string& output) {
  return RunCommand(std::string(PONDREL_BINARY_DIR) + "/pondrel " + args, output);
}

class ServerProcess {
 public:
  ServerProcess(const TempDir& dir, const TestTls& tls) {
    WriteFile(dir.File("api-key"), "0123456789ab\n");
    int out[2];
    if (pipe(out) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      dup2(out[1], 1);
      const std::string server = std::string(PONDREL_BINARY_DIR) + "/pondrel-backup-server";
      execl(server.c_str(), server.c_str(), "--listen", "127.0.0.1:0", "--tls-cert", tls.certFile.c_str(), "--tls-key",
            tls.keyFile.c_str(), "--api-key-file", dir.File("api-key").c_str(), "--db",
            ("sqlite:" + dir.File("b.db")).c_str(), "--quiet", nullptr);
      _exit(127);
    }
    ::close(out[1]);
    std::string line;
    char c;
    while (::read(out[0], &c, 1) == 1 && c != '\n') line += c;
    ::close(out[0]);
    if (line.rfind("listening on ", 0) == 0) url_ = "https://" + line.substr(13);
  }
  ~ServerProcess() {
    if (pid_ > 0) {
      ::kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
  }
  const std::string& url() const { return url_; }

 private:
  pid_t pid_ = -1;
  std::string url_;
};

std::string Script(const std::vector<std::string>& clicks, double& at) {
  std::string s;
  for (const std::string& c : kOpenDialog) s += "at " + std::to_string(at += 0.5) + " click " + c + "\n";
  for (const std::string& c : clicks) s += "at " + std::to_string(at += 0.5) + " " + c + "\n";
  return s;
}

TEST(BinaryTransfer, OneRunBacksUpAndAnotherRestoresByTheTypedCode) {
  TempDir dir;
  TestTls tls;
  std::string error;
  ASSERT_TRUE(TestTls::Make(dir.path(), tls, error)) << error;
  ServerProcess server(dir, tls);
  ASSERT_FALSE(server.url().empty());
  // No time server answers (none but loopback is ever asked from a test).
  WriteFile(dir.File("config.json"),
            R"({"cloud": {"base_url": ")" + server.url() + R"(", "api_key": "0123456789ab", "ca_file": ")" +
                tls.caFile + R"("}, "time": {"ntp_servers": ["127.0.0.1:9"], "daytime_server": "127.0.0.1:9"}})");
  for (const char* device : {"a", "b"}) {
    std::filesystem::create_directories(dir.File(device));
    WriteFile(dir.File(std::string(device) + "/PondrelData.svk"), kPlayingSave);
  }
  const std::string common = "--headless --fast --config " + dir.File("config.json") + " --run-seconds 40 ";

  double at = 1;
  WriteFile(dir.File("a.txt"), Script({"click DataTransferPopup/window/backup"}, at) + "at " + std::to_string(at + 4) +
                                   " click PopupWindow/window/btnOK\n");
  std::string out;
  ASSERT_EQ(Pondrel(common + "--data-dir " + dir.File("a") + " --input " + dir.File("a.txt"), out), 0) << out;
  const auto deviceA = nlohmann::json::parse(ReadFile(dir.File("a/PondrelData.svk")));
  const std::string code = deviceA["transferCode"]["value"];
  ASSERT_EQ(code.size(), 13u) << out;

  at = 1;
  WriteFile(dir.File("b.txt"),
            Script({"click DataTransferPopup/window/restore", "click DataTransferPopup/inputWindow/inputField",
                    "type " + code, "click DataTransferPopup/inputWindow/ok"},
                   at) +
                // Quit late enough (in real time too) for the delete that follows the restore to end.
                "at " + std::to_string(at + 30) + " click PopupWindow/window/btnOK\n");
  out.clear();
  ASSERT_EQ(Pondrel(common + "--data-dir " + dir.File("b") + " --input " + dir.File("b.txt"), out), 0) << out;
  auto expected = deviceA;
  expected["transferCode"]["value"] = "";
  EXPECT_EQ(nlohmann::json::parse(ReadFile(dir.File("b/PondrelData.svk"))), expected) << out;
  EXPECT_EQ(out.find("0123456789ab"), std::string::npos) << "the API key is never logged";

  // The code is used up: a second restore finds nothing and leaves the file as it is.
  const std::string restored = ReadFile(dir.File("b/PondrelData.svk"));
  out.clear();
  ASSERT_EQ(Pondrel(common + "--data-dir " + dir.File("b") + " --input " + dir.File("b.txt"), out), 0) << out;
  EXPECT_EQ(ReadFile(dir.File("b/PondrelData.svk")), restored);
}
}  // namespace
