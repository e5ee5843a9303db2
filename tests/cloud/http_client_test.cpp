// The HTTPS client every network feature uses: what it refuses to do, whatever the peer or the caller asks.
#include "platform/net/http_client.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <thread>

#include "server/peers/scripted_peer.h"
#include "server/peers/test_tls.h"
#include "support/wait.h"

namespace {
HttpRequest To(const std::string& url, const std::string& caFile) {
  HttpRequest r;
  r.url = url;
  r.caFile = caFile;
  return r;
}

TEST(HttpClient, SpeaksOnlyVerifiedHttpsAndFollowsNoRedirect) {
  ScriptedPeer peer([] { return ScriptedPeer::Answer{302, ""}; });
  ASSERT_TRUE(peer.ok()) << peer.error();
  // Plain HTTP is never spoken, even to a peer that would answer it.
  const std::string plain = "http" + peer.baseUrl().substr(5);
  EXPECT_TRUE(HttpExchange::Perform(To(plain, peer.tls().caFile)).transportFailed);
  // The peer's certificate must chain to a trusted CA.
  EXPECT_TRUE(HttpExchange::Perform(To(peer.baseUrl(), "")).transportFailed);
  // A redirect is an answer like any other, not a new request.
  const HttpResponse r = HttpExchange::Perform(To(peer.baseUrl() + "/x", peer.tls().caFile));
  EXPECT_FALSE(r.transportFailed) << r.transportError;
  EXPECT_EQ(r.status, 302);
  EXPECT_EQ(peer.requests(), 1) << "only the verified request reached the peer, and it was not followed";
}

TEST(HttpClient, TheHostMustBeTheCertificates) {
  TempDir dir;
  TestTls tls;
  std::string error;
  ASSERT_TRUE(TestTls::Make(dir.path(), tls, error, "DNS:backup.example.org")) << error;
  httplib::SSLServer server(tls.certFile.c_str(), tls.keyFile.c_str());
  server.Get(".*", [](const httplib::Request&, httplib::Response& res) { res.set_content("hi", "text/plain"); });
  const int port = server.bind_to_any_port("127.0.0.1");
  std::thread t([&] { server.listen_after_bind(); });
  if (!WaitFor([&] { return server.is_running(); })) {
    server.stop();
    t.join();
    FAIL() << "the TLS server did not start";
  }
  const HttpResponse r = HttpExchange::Perform(To("https://127.0.0.1:" + std::to_string(port) + "/", tls.caFile));
  server.stop();
  t.join();
  EXPECT_TRUE(r.transportFailed);
  EXPECT_EQ(r.body, "");
}

TEST(HttpClient, AnswersOverTheCapAreRefusedAndAbandonedExchangesEnd) {
  ScriptedPeer peer([] { return ScriptedPeer::Answer{200, std::string(3000, 'x')}; });
  ASSERT_TRUE(peer.ok());
  HttpRequest r = To(peer.baseUrl(), peer.tls().caFile);
  r.maxResponseBytes = 2999;
  const HttpResponse capped = HttpExchange::Perform(r);
  EXPECT_TRUE(capped.transportFailed);
  EXPECT_EQ(capped.body, "");
  r.maxResponseBytes = 3000;
  EXPECT_EQ(HttpExchange::Perform(r).body.size(), 3000u);

  // On the worker: the result is seen once done, and an exchange dropped while it waits for a silent peer
  // is cancelled rather than left running.
  auto call = HttpExchange::Start(r);
  ASSERT_TRUE(WaitFor([&] { return call->done(); })) << "the exchange never finished";
  EXPECT_EQ(call->response().status, 200);
  SilentPeer silent;
  auto hanging = HttpExchange::Start(To(silent.baseUrl(), peer.tls().caFile));
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_FALSE(hanging->done());
  hanging.reset();
}
}  // namespace
