// The server's network front against clients that are slow, silent, flooding or pipelining, and methods that
// must not change anything.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <vector>

#include "cloud/cloud_wire.h"
#include "server/peers/backup_peer.h"
#include "server/peers/raw_tls_client.h"

namespace {
// Builds a request that is only a head. Another method can be put in, but no Content-Length is
// added, which is why a POST made here is answered 411.
std::string Get(const std::string& path, const std::string& method = "GET") {
  return method + " " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
}

// Takes the three digits after "HTTP/1.1 ", which is 9 characters long. An answer under 12
// characters gives an empty string, which fails the comparison instead of making substr throw.
std::string Status(const std::string& answer) {
  return answer.size() >= 12 ? answer.substr(9, 3) : "";
}

// Gives each test a server of its own. Start is called by the test and not by SetUp, because the
// tests need different limits, and it must come before Connect, which reads the port and the CA
// file from the peer.
class FrontTest : public ::testing::Test {
 protected:
  // The parameter is a plain function pointer, so a lambda passed here can't capture anything.
  void Start(void (*tune)(BackupServerConfig&) = nullptr) {
    peer = std::make_unique<BackupPeer>("", tune);
    ASSERT_TRUE(peer->ok()) << peer->error();
  }
  std::unique_ptr<RawTlsClient> Connect(bool handshake = true) {
    return std::make_unique<RawTlsClient>(peer->server().port(), peer->tls().caFile, handshake);
  }
  std::unique_ptr<BackupPeer> peer;
};

TEST_F(FrontTest, OnlyTheRightMethodsChangeAnything) {
  Start();
  // A complete delete form with the right key, so the PUT below is refused for its method and not
  // for its content.
  const std::string form = "apiKey=" + std::string(BackupPeer::API_KEY) + "&deleteFile=PondrelData.svk&user=u";
  const struct {
    std::string request, status;
  } cases[] = {
      {Get("/pondrel/uniqueId.php", "HEAD"), "405"},
      {Get("/pondrel/uniqueId.php", "POST"), "411"},  // a POST without a length is refused first
      {"POST /pondrel/uniqueId.php HTTP/1.1\r\nContent-Length: 0\r\n\r\n", "405"},
      {Get("/pondrel/uniqueId.php", "DELETE"), "405"},
      {Get("/pondrel/SVKCloud.php"), "405"},
      {Get("/pondrel/SVKCloud.php", "HEAD"), "405"},
      {"PUT /pondrel/SVKCloud.php HTTP/1.1\r\nContent-Type: application/x-www-form-urlencoded\r\nContent-Length: " +
           std::to_string(form.size()) + "\r\n\r\n" + form,
       "405"},
      {Get("/healthz", "HEAD"), "200"},
      {Get("/healthz", "POST"), "411"},
      {Get("/"), "404"},
      {Get("/health"), "404"},
      {Get("/pondrel/uniqueId.php/../uniqueId.php"), "404"},
  };
  for (const auto& c : cases) {
    // Each case gets a fresh connection, so a refusal that ends one can't disturb the next.
    auto client = Connect();
    ASSERT_TRUE(client->Send(c.request));
    const bool head = c.request.rfind("HEAD", 0) == 0;
    // An answer to HEAD announces a length it does not send: it is taken as it arrives.
    const std::string answer = client->ReadAnswers(head ? 0 : 1);
    EXPECT_EQ(Status(answer), c.status) << c.request.substr(0, 40) << "\n" << answer;
    // An answer that ends with the blank line after its headers has nothing behind them.
    if (head) {
      EXPECT_EQ(answer.substr(answer.size() - 4), "\r\n\r\n") << "no body";
    }
  }
  EXPECT_EQ(peer->server().store().CodeCount(), 0) << "no code was minted";
  auto client = Connect();
  ASSERT_TRUE(client->Send(Get("/healthz")));
  const std::string health = client->ReadAnswers(1);
  EXPECT_EQ(Status(health), "200");
  EXPECT_NE(health.find("Content-Type: application/json"), std::string::npos);
  // The expected JSON is 15 characters long, so this compares the whole body.
  EXPECT_EQ(health.substr(health.size() - 15), R"({"status":"ok"})");
}

TEST_F(FrontTest, PipelinedRequestsInOneRecordAreAllAnswered) {
  Start();
  auto client = Connect();
  std::string burst;
  // Four rounds of two requests make eight answers, and only the four code requests leave a trace
  // in the store.
  for (int i = 0; i < 4; ++i) burst += Get("/healthz") + Get("/pondrel/uniqueId.php");
  ASSERT_TRUE(client->Send(burst));
  const std::string answers = client->ReadAnswers(8, 5);
  EXPECT_EQ(CountAnswers(answers), 8) << answers;
  // Exactly four codes: no pipelined request was dropped or run twice.
  EXPECT_EQ(peer->server().store().CodeCount(), 4);
}

TEST_F(FrontTest, RequestsSentJustBeforeTheClientEndsItsSideAreAnswered) {
  Start();
  auto client = Connect();
  ASSERT_TRUE(client->Send(Get("/healthz") + Get("/healthz")));
  // Only the client's sending side ends here. The two answers must still arrive, and the server
  // closes afterwards.
  client->EndWrites();
  EXPECT_EQ(CountAnswers(client->ReadAnswers(2)), 2);
  EXPECT_TRUE(client->ClosedWithin(5));
}

TEST_F(FrontTest, SlowAndSilentClientsHoldNoWorker) {
  // With one thread of each kind, a single connection that held its thread while waiting would
  // stall the last client.
  Start([](BackupServerConfig& c) {
    c.threads = 1;
    c.ioThreads = 1;
  });
  // The vector keeps all 40 connections open until the test ends: 20 that stay silent and 20 that
  // sent 2 of the 100 body bytes they announced.
  std::vector<std::unique_ptr<RawTlsClient>> idle;
  for (int i = 0; i < 20; ++i) {
    idle.push_back(Connect(false));  // never says a word
    idle.push_back(Connect());
    ASSERT_TRUE(idle.back()->ok());
    ASSERT_TRUE(idle.back()->Send("POST /pondrel/SVKCloud.php HTTP/1.1\r\nContent-Length: 100\r\n\r\nap"));
  }
  auto client = Connect();
  ASSERT_TRUE(client->ok());
  ASSERT_TRUE(client->Send(Get("/pondrel/uniqueId.php")));
  EXPECT_EQ(Status(client->ReadAnswers(1, 5)), "200");
}

TEST_F(FrontTest, ClientsThatTakeTooLongAreCut) {
  // Each stage of a connection has its own limit, and each client below gets stuck in a different
  // one.
  Start([](BackupServerConfig& c) {
    c.front.handshakeSeconds = 1;
    c.front.headSeconds = 1;
    c.front.bodySeconds = 1;
    c.front.idleSeconds = 1;
  });
  auto silent = Connect(false);
  auto slowHead = Connect();
  // The head stops in the middle of a header, so the blank line that would end it never comes.
  ASSERT_TRUE(slowHead->Send("GET /healthz HTTP/1.1\r\nHost: 1"));
  auto slowBody = Connect();
  // Three of ten announced bytes arrive, so the head is complete and the body limit applies.
  ASSERT_TRUE(slowBody->Send("POST /pondrel/SVKCloud.php HTTP/1.1\r\nContent-Length: 10\r\n\r\nabc"));
  auto idle = Connect();
  ASSERT_TRUE(idle->Send(Get("/healthz")));
  EXPECT_EQ(Status(idle->ReadAnswers(1)), "200");
  // Without a handshake there is no channel for an HTTP answer, so this client is just closed,
  // while the two with half a request are told 408.
  EXPECT_TRUE(silent->ClosedWithin(5));
  EXPECT_EQ(Status(slowHead->ReadAnswers(1, 5)), "408");
  EXPECT_EQ(Status(slowBody->ReadAnswers(1, 5)), "408");
  EXPECT_TRUE(idle->ClosedWithin(5)) << "a kept-alive connection with nothing to do is closed";
}

TEST_F(FrontTest, FloodsAndCrowdsAreCapped) {
  Start([](BackupServerConfig& c) { c.front.maxConnectionsPerClient = 3; });
  auto flood = Connect();
  ASSERT_TRUE(flood->Send("GET /healthz HTTP/1.1\r\n"));
  const std::string line = "X-Flood: " + std::string(1000, 'f') + "\r\n";
  // Up to 100 lines of 1011 bytes, about 101 KB, with no blank line to end the head. The loop
  // stops early if a send fails, since the server may answer and hang up before everything is
  // written.
  for (int i = 0; i < 100 && flood->Send(line); ++i) {
  }
  EXPECT_EQ(Status(flood->ReadAnswers(1)), "431");
  EXPECT_TRUE(flood->ClosedWithin(5));
  // The flooding client is let go first, so that it doesn't take one of the three places counted
  // next.
  flood.reset();
  std::vector<std::unique_ptr<RawTlsClient>> crowd;
  for (int i = 0; i < 3; ++i) {
    crowd.push_back(Connect());
    ASSERT_TRUE(crowd.back()->ok()) << i;
  }
  EXPECT_FALSE(Connect()->ok()) << "a fourth connection from the same address is refused";
  crowd.pop_back();
  std::unique_ptr<RawTlsClient> again;
  // Tries for about a second, 50 times 20 ms, and stops at the first connection that is accepted.
  for (int i = 0; i < 50 && !(again && again->ok()); ++i) {  // the server sees the close a moment later
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    again = Connect();
  }
  EXPECT_TRUE(again->ok()) << "its place is free again";
}

TEST_F(FrontTest, AnUploadThatAsksToContinueIsTaken) {
  Start();
  auto client = Connect();
  ASSERT_TRUE(client->Send(Get("/pondrel/uniqueId.php")));
  const std::string answer = client->ReadAnswers(1);
  // The body is the bare code, so the last 13 characters of the answer are the code itself.
  const std::string code = answer.substr(answer.size() - 13);
  const cloud_wire::Fields fields = {{"apiKey", BackupPeer::API_KEY},
                                     {"putFile", "PondrelData.svk"},
                                     {"timestamp", "1700000000"},
                                     {"user", cloud_wire::UserField(code.substr(0, 6), code.substr(6))}};
  const std::string save(5000, 'x'), b = cloud_wire::MakeBoundary(fields, save);
  const std::string body = cloud_wire::MultipartForm(fields, b, "data", "data.dat", "multipart/form-data", save);
  // Only the head goes out here. The body is held back until the server has said to continue.
  ASSERT_TRUE(
      client->Send("POST /pondrel/SVKCloud.php HTTP/1.1\r\nExpect: 100-continue\r\nContent-Type: "
                   "multipart/form-data; boundary=" +
                   b + "\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n"));
  // No final answer is due yet, so this takes what arrives in half a second. The interim answer is
  // exactly 25 characters with its blank line.
  EXPECT_EQ(client->ReadAnswers(0, 0.5).substr(0, 25), "HTTP/1.1 100 Continue\r\n\r\n");
  ASSERT_TRUE(client->Send(body));
  EXPECT_EQ(Status(client->ReadAnswers(1)), "200");
  // The count shows that the upload was stored, not merely answered with 200.
  EXPECT_EQ(peer->server().store().BackupCount(), 1);
}
}  // namespace
