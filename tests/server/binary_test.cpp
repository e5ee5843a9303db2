// The built pondrel-backup-server: its command line, a backup round trip through the game's HTTP client, a
// clean stop on SIGTERM, and a log that holds no secret and no file content.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>

#include "cloud/cloud_file_client.h"
#include "cloud/cloud_wire.h"
#include "platform/net/http_client.h"
#include "server/peers/test_tls.h"
#include "support/run_command.h"
#include "support/temp_dir.h"

namespace {
const std::string kServer = std::string(PONDREL_BINARY_DIR) + "/pondrel-backup-server";

int RunStatus(const std::string& args, std::string* output = nullptr) {
  std::string out;
  const int code = RunCommand(kServer + " " + args, out);
  if (output) *output = out;
  return code;
}

TEST(ServerBinary, CommandLineSaysWhatIsWrong) {
  TempDir dir;
  std::string out;
  EXPECT_EQ(RunStatus("--help", &out), 0);
  for (const char* option : {"--listen", "--tls-cert", "--tls-key", "--api-key-file", "--db", "--expire-days"})
    EXPECT_NE(out.find(option), std::string::npos) << option;
  EXPECT_NE(RunStatus("--tls-cert a --tls-key b", &out), 0);  // no key file
  EXPECT_NE(RunStatus("--tls-cert a --tls-key b --api-key-file " + dir.File("missing"), &out), 0);
  EXPECT_NE(out.find("cannot read the API key file"), std::string::npos) << out;
  WriteFile(dir.File("key"), "0123456789ab\n");
  EXPECT_EQ(RunStatus("--tls-cert a --tls-key b --api-key-file " + dir.File("key") + " --db mysql://x", &out), 1);
  EXPECT_NE(out.find("--db must be"), std::string::npos) << out;
  EXPECT_EQ(RunStatus("--tls-cert a --tls-key b --api-key-file " + dir.File("key") +
                          " --db sqlite:" + dir.File("b.db") + " --listen 127.0.0.1:0",
                      &out),
            1);
  EXPECT_NE(out.find("cannot load the TLS certificate"), std::string::npos) << out;
}

TEST(ServerBinary, ServesABackupAndStopsCleanly) {
  TempDir dir;
  TestTls tls;
  std::string error;
  ASSERT_TRUE(TestTls::Make(dir.path(), tls, error)) << error;
  WriteFile(dir.File("key"), "0123456789ab\n");
  int out[2];
  ASSERT_EQ(pipe(out), 0);
  const std::string log = dir.File("server.log");
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(out[1], 1);
    const int err = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    dup2(err, 2);
    execl(kServer.c_str(), kServer.c_str(), "--listen", "127.0.0.1:0", "--tls-cert", tls.certFile.c_str(), "--tls-key",
          tls.keyFile.c_str(), "--api-key-file", dir.File("key").c_str(), "--db",
          ("sqlite:" + dir.File("b.db")).c_str(), nullptr);
    _exit(127);
  }
  ::close(out[1]);
  std::string line;
  char c;
  while (::read(out[0], &c, 1) == 1 && c != '\n') line += c;
  ::close(out[0]);
  ASSERT_EQ(line.rfind("listening on 127.0.0.1:", 0), 0u) << line;
  const std::string base = "https://" + line.substr(std::string("listening on ").size());

  HttpRequest get;
  get.url = base + "/pondrel/uniqueId.php";
  get.caFile = tls.caFile;
  const HttpResponse code = HttpExchange::Perform(get);
  ASSERT_FALSE(code.transportFailed) << code.transportError;
  ASSERT_TRUE(cloud_wire::IsPlausibleTransferCode(code.body)) << code.body;
  const std::string user = cloud_wire::UserField(code.body.substr(0, 6), code.body.substr(6));
  const std::string save = R"({"UserGold":{"__type":"int","value":31337}})";
  HttpRequest put = CloudFileClient::UploadRequest(base + "/pondrel/SVKCloud.php", "0123456789ab", "PondrelData.svk",
                                                   user, "1700000000", save);
  put.caFile = tls.caFile;
  const HttpResponse stored = HttpExchange::Perform(put);
  EXPECT_EQ(stored.status, 200);
  EXPECT_EQ(stored.body, "");
  HttpRequest fetch = CloudFileClient::FormRequest(
      base + "/pondrel/SVKCloud.php", {{"apiKey", "0123456789ab"}, {"getFile", "PondrelData.svk"}, {"user", user}});
  fetch.caFile = tls.caFile;
  EXPECT_EQ(HttpExchange::Perform(fetch).body, save);
  // Without the test CA the server is not trusted.
  fetch.caFile.clear();
  EXPECT_TRUE(HttpExchange::Perform(fetch).transportFailed);

  ASSERT_EQ(::kill(pid, SIGTERM), 0);
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  const std::string logged = ReadFile(log);
  EXPECT_NE(logged.find("POST /pondrel/SVKCloud.php 200"), std::string::npos) << logged;
  for (const std::string& secret : {std::string("0123456789ab"), code.body, std::string("31337")})
    EXPECT_EQ(logged.find(secret), std::string::npos) << secret;
}
}  // namespace
