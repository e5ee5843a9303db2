// The built pondrel-backup-server: its command line, a backup round trip through the game's HTTP client, one
// server per address, a reload of certificate, key and API key on SIGHUP, a stop on SIGTERM that lets a
// request under way finish, and a log that holds no secret and no file content.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <cstring>
#include <thread>

#include "cloud/cloud_file_client.h"
#include "cloud/cloud_wire.h"
#include "platform/net/http_client.h"
#include "server/peers/raw_tls_client.h"
#include "server/peers/server_process.h"
#include "server/peers/test_tls.h"
#include "support/run_command.h"
#include "support/temp_dir.h"

namespace {
const std::string kServer = std::string(PONDREL_BINARY_DIR) + "/pondrel-backup-server";
const std::string kKey = "0123456789ab";

// One temporary folder holds the certificate files, the API key, the log and the database of a
// server. The log path is built from dir, so dir has to stay declared before it. Tests create this
// object before the ServerProcess, so the process object is destroyed first and the folder
// outlives it.
struct ServerFiles {
  TempDir dir;
  TestTls tls;
  std::string log = dir.File("server.log");
  ServerFiles() {
    std::string error;
    // EXPECT and not ASSERT, because ASSERT returns from the function and cannot be used in a
    // constructor.
    EXPECT_TRUE(TestTls::Make(dir.path(), tls, error)) << error;
    // The file ends in a newline while the requests send kKey without one, so the server has to
    // drop it when reading.
    WriteFile(dir.File("key"), kKey + "\n");
  }
  // Port 0 lets the system pick a free port, which keeps tests from colliding; the real one is
  // then read from the ServerProcess.
  std::vector<std::string> Args(const std::string& listen = "127.0.0.1:0") const {
    return {"--listen",  listen,           "--tls-cert",    tls.certFile, "--tls-key",
            tls.keyFile, "--api-key-file", dir.File("key"), "--db",       "sqlite:" + dir.File("b.db")};
  }
};

// The request is taken by value, so setting the CA file leaves the caller's copy as it was and the
// same request can be sent again with another CA.
HttpResponse Perform(HttpRequest r, const std::string& caFile) {
  r.caFile = caFile;
  return HttpExchange::Perform(r);
}

HttpResponse NewCode(const std::string& base, const std::string& caFile) {
  HttpRequest get;
  get.url = base + "/pondrel/uniqueId.php";
  return Perform(get, caFile);
}

// A transfer code has 13 characters and is split into the first 6 and the remaining 7 to form the
// user field. A code shorter than 6 would make substr throw, so callers check it first.
HttpRequest Download(const std::string& base, const std::string& key, const std::string& code) {
  return CloudFileClient::FormRequest(base + "/pondrel/SVKCloud.php",
                                      {{"apiKey", key},
                                       {"getFile", "PondrelData.svk"},
                                       {"user", cloud_wire::UserField(code.substr(0, 6), code.substr(6))}});
}

// "2026-01-02T03:04:05.678Z level=info msg=..."
bool IsLogLine(const std::string& line) {
  // In this pattern a d stands for one digit and any other character for itself, which works
  // because the fixed text contains no d of its own.
  const std::string shape = "dddd-dd-ddTdd:dd:dd.dddZ level=";
  // Keeps the loop below from reading past the end of a short line.
  if (line.size() < shape.size()) return false;
  for (size_t i = 0; i < shape.size(); ++i)
    if (shape[i] == 'd' ? !std::isdigit(static_cast<unsigned char>(line[i])) : line[i] != shape[i]) return false;
  // The level name has to follow the pattern directly, and a line with another level is rejected.
  for (const char* level : {"debug msg=", "info msg=", "warning msg=", "error msg="})
    if (line.compare(shape.size(), std::strlen(level), level) == 0) return true;
  return false;
}

// The exit status separates the kinds of failure: 2 for an unknown, missing or malformed option, 1
// when the options are well formed but what they name cannot be used, and 0 for help and version.
TEST(ServerBinary, CommandLineSaysWhatIsWrong) {
  ServerFiles s;
  const std::string keys =
      " --tls-cert " + s.tls.certFile + " --tls-key " + s.tls.keyFile + " --api-key-file " + s.dir.File("key");
  const std::string db = " --db sqlite:" + s.dir.File("b.db"), files = keys + db + " --listen 127.0.0.1:0";
  // Some rows also fix the order of the checks. "--bogus" alone is reported before the missing
  // required options. With "--tls-cert a", a missing API key file or a wrong --db is reported
  // first, and the certificate is complained about just when those two are in order.
  const struct {
    std::string args;
    int code;
    std::string says;
  } cases[] = {
      {"--help", 0, "--max-connections-per-client"},
      {"--version", 0, "pondrel-backup-server 1."},
      {"--bogus" + files, 2, "--bogus"},
      {"--bogus", 2, "--bogus"},
      {"--threads 0" + files, 2, "--threads"},
      {"--threads x" + files, 2, "--threads"},
      {"--tls-cert a --tls-key b", 2, "--api-key-file is required"},
      {"--tls-key b --api-key-file k", 2, "--tls-cert is required"},
      {keys + db + " --listen 127.0.0.1", 2, "--listen must be"},
      {keys + db + " --listen 127.0.0.1:70000", 2, "--listen must be"},
      {keys + db + " --listen ::1:80", 2, "--listen must be"},
      {keys + db + " --listen no.such.host.invalid:0", 1, "cannot listen on"},
      {"--tls-cert a --tls-key b --api-key-file " + s.dir.File("missing"), 1, "cannot read the API key file"},
      {"--tls-cert a --tls-key b --api-key-file " + s.dir.File("key") + " --db mysql://x", 1, "--db must be"},
      {"--tls-cert a --tls-key b --api-key-file " + s.dir.File("key") + " --listen 127.0.0.1:0", 1,
       "cannot load the TLS certificate a"},
      {keys + " --listen 127.0.0.1:0 --db sqlite:" + s.dir.File("none/b.db"), 1, "does not exist"},
  };
  for (const auto& c : cases) {
    std::string out;
    EXPECT_EQ(RunCommand(kServer + " " + c.args, out), c.code) << c.args << "\n" << out;
    EXPECT_NE(out.find(c.says), std::string::npos) << c.args << "\n" << out;
  }
  std::string help;
  RunCommand(kServer + " --help", help);
  for (const char* option : {"--listen", "--tls-cert", "--tls-key", "--api-key-file", "--db", "--expire-days",
                             "--max-upload-bytes", "--codes-per-hour", "--misses-per-hour", "--threads", "--io-threads",
                             "--max-connections", "--quiet", "--version"})
    EXPECT_NE(help.find(option), std::string::npos) << option;
  // The defaults are searched for in the whole help text, most of them with the equals sign that
  // is printed in front.
  for (const char* defaults : {"=127.0.0.1:8443", "=sqlite:pondrel-backups.db", "=365", "=1048576", "=20", "=30",
                               "4 on SQLite, 16 on PostgreSQL"})
    EXPECT_NE(help.find(defaults), std::string::npos) << defaults;
}

// Follows one save through the server: fetch a code, upload under it, download the same bytes,
// then stop the server and read its log.
TEST(ServerBinary, ServesABackupAndLogsOneLinePerEventWithoutSecrets) {
  ServerFiles s;
  ServerProcess server(kServer, s.Args(), s.log);
  ASSERT_TRUE(server.ok()) << ReadFile(s.log);
  const HttpResponse code = NewCode(server.baseUrl(), s.tls.caFile);
  ASSERT_FALSE(code.transportFailed) << code.transportError;
  ASSERT_TRUE(cloud_wire::IsPlausibleTransferCode(code.body)) << code.body;
  const std::string user = cloud_wire::UserField(code.body.substr(0, 6), code.body.substr(6));
  const std::string save = R"({"UserGold":{"__type":"int","value":31337}})";
  const HttpResponse stored = Perform(CloudFileClient::UploadRequest(server.baseUrl() + "/pondrel/SVKCloud.php", kKey,
                                                                     "PondrelData.svk", user, "1700000000", save),
                                      s.tls.caFile);
  EXPECT_EQ(stored.status, 200);
  EXPECT_EQ(stored.body, "");
  const HttpRequest fetch = Download(server.baseUrl(), kKey, code.body);
  EXPECT_EQ(Perform(fetch, s.tls.caFile).body, save);
  EXPECT_TRUE(Perform(fetch, "").transportFailed) << "without the test CA the server is not trusted";

  ASSERT_TRUE(server.Signal(SIGTERM));
  // The log is read after the process has ended, so the lines about stopping are in it too.
  EXPECT_EQ(server.Wait(), 0);
  const std::string logged = ReadFile(s.log);
  const size_t request = logged.find("level=info msg=request method=POST path=cloud status=200 ms=");
  ASSERT_NE(request, std::string::npos) << logged;
  // The text searched for above is 60 characters long, so the search for a space starts right
  // behind "ms=" and skips the digits of the duration. The 18 characters from there are the client
  // field and the newline, which shows that nothing follows the address on that line.
  EXPECT_EQ(logged.substr(logged.find(' ', request + 60), 18), " client=127.0.0.1\n") << logged;
  size_t lines = 0;
  for (size_t at = 0, end; (end = logged.find('\n', at)) != std::string::npos; at = end + 1, ++lines)
    EXPECT_TRUE(IsLogLine(logged.substr(at, end - at))) << logged.substr(at, end - at);
  // The attempt without the test CA fails in transport, so three of the four exchanges count as
  // requests here.
  EXPECT_GE(lines, 6u);  // listening, three requests, stopping, stopped
  // 31337 is the gold in the uploaded save, so finding it would mean that file content had reached
  // the log.
  for (const std::string& secret : {kKey, code.body, std::string("31337"), user})
    EXPECT_EQ(logged.find(secret), std::string::npos) << secret;
}

TEST(ServerBinary, ASecondServerOnABoundAddressIsRefused) {
  ServerFiles s;
  ServerProcess first(kServer, s.Args(), s.log);
  ASSERT_TRUE(first.ok()) << ReadFile(s.log);
  std::string out;
  // Takes the port the first server was actually given; passing 0 again would get another free
  // port and no conflict.
  std::vector<std::string> args = s.Args("127.0.0.1:" + std::to_string(first.port()));
  std::string command = kServer;
  for (const std::string& a : args) command += " '" + a + "'";
  EXPECT_EQ(RunCommand(command, out), 1);
  EXPECT_NE(out.find("address in use"), std::string::npos) << out;
  EXPECT_EQ(NewCode(first.baseUrl(), s.tls.caFile).status, 200) << "the first one serves on";
}

// Covers a good reload and then a bad one on the same running server, with one connection held
// open across the first.
TEST(ServerBinary, SighupReloadsCertificateKeyAndApiKeyAndKeepsThemWhenTheNewOnesAreBad) {
  ServerFiles s;
  ServerProcess server(kServer, s.Args(), s.log);
  ASSERT_TRUE(server.ok()) << ReadFile(s.log);
  const std::string code = NewCode(server.baseUrl(), s.tls.caFile).body;
  ASSERT_EQ(code.size(), 13u);
  RawTlsClient before(server.port(), s.tls.caFile);
  ASSERT_TRUE(before.ok());
  const std::string oldCert = before.PeerCertificateDigest();
  // Just the request line is sent, so the server is left waiting for the headers until the rest
  // follows after the reload.
  ASSERT_TRUE(before.Send("GET /healthz HTTP/1.1\r\n"));  // a request under way across the reload

  // A new certificate and key from another CA, and a new API key, put in place of the old files.
  TempDir next;
  TestTls renewed;
  std::string error;
  ASSERT_TRUE(TestTls::Make(next.path(), renewed, error)) << error;
  // New content goes into the same paths, because the server was told those paths at its start and
  // reads them again on the signal.
  WriteFile(s.tls.certFile, ReadFile(renewed.certFile));
  WriteFile(s.tls.keyFile, ReadFile(renewed.keyFile));
  WriteFile(s.dir.File("key"), "fedcba987654\n");
  ASSERT_TRUE(server.Signal(SIGHUP));
  std::string renewedCert;
  // The reload happens some time after the signal, so new connections are tried for up to 200 x 20
  // ms = 4 seconds of waiting. They trust the renewed CA alone, so the first one that succeeds
  // proves the new certificate is being served.
  for (int i = 0; i < 200 && renewedCert.empty(); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    RawTlsClient after(server.port(), renewed.caFile);
    if (after.ok()) renewedCert = after.PeerCertificateDigest();
  }
  EXPECT_FALSE(renewedCert.empty()) << ReadFile(s.log);
  EXPECT_NE(renewedCert, oldCert);
  ASSERT_TRUE(before.Send("Host: x\r\n\r\n"));
  EXPECT_EQ(before.ReadAnswers(1).substr(0, 12), "HTTP/1.1 200") << "the old connection was kept";
  // Nothing was uploaded under this code, yet a download still answers 200, so the status here
  // tells whether the API key was accepted: the old one is refused and the new one works.
  EXPECT_EQ(Perform(Download(server.baseUrl(), kKey, code), renewed.caFile).status, 403);
  EXPECT_EQ(Perform(Download(server.baseUrl(), "fedcba987654", code), renewed.caFile).status, 200);

  // Broken files: the server says why and keeps what it has.
  WriteFile(s.tls.keyFile, "not a key");
  WriteFile(s.dir.File("key"), "");
  ASSERT_TRUE(server.Signal(SIGHUP));
  // Waiting for the API key message is enough for both checks below, as the certificate failure is
  // expected to be in the log by then.
  for (int i = 0; i < 200 && ReadFile(s.log).find("msg=\"reload failed\" what=\"API key\"") == std::string::npos; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  const std::string logged = ReadFile(s.log);
  EXPECT_NE(logged.find("msg=\"reload failed\" what=\"certificate and key\""), std::string::npos) << logged;
  EXPECT_NE(logged.find("msg=\"reload failed\" what=\"API key\""), std::string::npos) << logged;
  RawTlsClient still(server.port(), renewed.caFile);
  ASSERT_TRUE(still.ok());
  // The same digest as after the good reload: a broken key file must not take away the certificate
  // in use.
  EXPECT_EQ(still.PeerCertificateDigest(), renewedCert);
  EXPECT_EQ(Perform(Download(server.baseUrl(), "fedcba987654", code), renewed.caFile).status, 200);
  EXPECT_EQ(logged.find("fedcba987654"), std::string::npos);
}

// Holds two connections at the moment of the signal, one that has sent nothing and one in the
// middle of a request, since the server has to treat them differently.
TEST(ServerBinary, SigtermLetsARequestUnderWayFinish) {
  ServerFiles s;
  ServerProcess server(kServer, s.Args(), s.log);
  ASSERT_TRUE(server.ok()) << ReadFile(s.log);
  RawTlsClient idle(server.port(), s.tls.caFile), busy(server.port(), s.tls.caFile);
  ASSERT_TRUE(idle.ok() && busy.ok());
  const std::string form = "apiKey=" + kKey + "&getFile=PondrelData.svk&user=u";
  // Content-Length announces the whole form but only its first 10 characters, "apiKey=012", are
  // sent, so the server cannot answer yet.
  ASSERT_TRUE(
      busy.Send("POST /pondrel/SVKCloud.php HTTP/1.1\r\nContent-Type: application/x-www-form-urlencoded\r\n"
                "Content-Length: " +
                std::to_string(form.size()) + "\r\n\r\n" + form.substr(0, 10)));
  // Gives the server time to read the partial request, so that it counts as under way when the
  // signal arrives.
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  ASSERT_TRUE(server.Signal(SIGTERM));
  EXPECT_TRUE(idle.ClosedWithin(5)) << "an idle connection is closed at once";
  // Sent after the idle connection has closed, which shows that the stop was already in progress
  // when the body was completed.
  ASSERT_TRUE(busy.Send(form.substr(10)));
  const std::string answer = busy.ReadAnswers(1);
  EXPECT_EQ(answer.substr(0, 12), "HTTP/1.1 200") << answer;
  // The answer announces that the connection ends with it, and the process then exits normally.
  EXPECT_NE(answer.find("Connection: close"), std::string::npos);
  EXPECT_EQ(server.Wait(), 0);
}
}  // namespace
