/*
 * Fetches the remote settings from a loopback HTTPS server and checks which daily video limit
 * results. NewRun gives a fresh app pointing at that server, Start creates the manager and begins
 * the fetch, and Finish waits for the client's thread and steps once so the main loop applies the
 * answer. A test sets the server's answer before Start and reads the received query after Finish.
 */
#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>

#include "core/settings.h"
#include "platform/engine/game_object.h"
#include "platform/engine/time.h"
#include "platform/threads/main_loop_queue.h"
#include "services/remote_config_manager.h"
#include "state/data_manager.h"
#include "support/test_app.h"
#include "support/wait.h"

namespace {
// A loopback HTTPS server with a certificate made for the test; `body` and `status` are its one answer.
class ConfigServer {
 public:
  // If openssl cannot be run or fails, the constructor returns early, port_ stays at -1 and ok()
  // is false, which stops the test in SetUp.
  explicit ConfigServer(const TempDir& dir) : cert_(dir.File("cert.pem")), key_(dir.File("key.pem")) {
    const std::string cmd =
        "openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj /CN=127.0.0.1 -addext "
        "subjectAltName=IP:127.0.0.1 -keyout " +
        key_ + " -out " + cert_ + " >/dev/null 2>&1";
    if (std::system(cmd.c_str()) != 0) return;
    server_ = std::make_unique<httplib::SSLServer>(cert_.c_str(), key_.c_str());
    // The handler runs on a thread of the server and reads body and status at the time of the
    // request, so they must be in place before the fetch begins.
    server_->Get("/config", [this](const httplib::Request& req, httplib::Response& res) {
      query = req.target;
      if (delayMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(delayMs.load()));
      res.status = status;
      res.set_content(body, "application/json");
    });
    // The system picks a free port. Binding happens before the thread starts, so url() is already
    // valid when the constructor ends.
    port_ = server_->bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_->listen_after_bind(); });
    EXPECT_TRUE(WaitFor([this] { return server_->is_running(); })) << "the config server did not start";
  }
  ~ConfigServer() {
    // Stopping makes listen_after_bind return; without it the join below would wait for ever. Both
    // checks cover a server that was never created.
    if (server_) server_->stop();
    if (thread_.joinable()) thread_.join();
  }
  bool ok() const { return port_ > 0; }
  std::string url() const { return "https://127.0.0.1:" + std::to_string(port_) + "/config"; }
  const std::string& caFile() const { return cert_; }

  std::string body = "{}";
  int status = 200;
  std::atomic<int> delayMs{0};
  std::string query;

 private:
  std::string cert_, key_;
  std::unique_ptr<httplib::SSLServer> server_;
  int port_ = -1;
  std::thread thread_;
};

class RemoteConfigTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(server.ok());
    NewRun();
  }
  // A fresh run of the game: statics, data folder and scene of its own.
  void NewRun() {
    // The old app is destroyed before the new one is made. Assigning directly would build the new
    // one first and then run the old destructor over the state they share.
    app.reset();
    app = std::make_unique<TestApp>();
    // Set after the app is constructed, since a fresh run starts with settings of its own.
    Settings::Get().remoteConfig = {{"url", server.url()}, {"ca_file", server.caFile()}};
  }
  void Start() {
    app->scene().Build([] {
      GameObject::Create("SdkMainLoop")->AddComponent<MainLoopPump>();
      GameObject::Create("RemoteConfigManager")->AddComponent<RemoteConfigManager>();
    });
    app->Step();  // Start: the fetch begins
  }
  void Finish() {
    WaitForHttpsFetches();
    app->Step();  // the answer is applied on the main loop
  }
  void Cache(const std::string& json) { WriteFile(app->dataDir() + "/remote_config.json", json); }

  // The order matters: the server writes its certificate into this folder on construction, and the
  // app is destroyed before both.
  TempDir certs;
  ConfigServer server{certs};
  std::unique_ptr<TestApp> app;
};
}  // namespace

// A JSON object with a missing or unusable RewardMax gives 5, while an answer that is no success
// or no JSON object leaves the built-in 10. Of the values at the upper edge, 1000 is accepted and
// 1001 refused.
TEST_F(RemoteConfigTest, TheDailyLimitFollowsAGoodRemoteAnswerOnly) {
  struct Case {
    std::string body;
    int status;
    int limit;
  };
  const Case cases[] = {
      {R"({"RewardMax": 3})", 200, 3},
      {R"({"RewardMax": 1000, "Other": "x"})", 200, 1000},
      {R"({"Other": 1})", 200, 5},        // missing key
      {R"({"RewardMax": "3"})", 200, 5},  // not an integer: missing
      {R"({"RewardMax": 3.5})", 200, 5},
      {R"({"RewardMax": -1})", 200, 5},
      {R"({"RewardMax": 1001})", 200, 5},
      {R"({"RewardMax": 3})", 500, 10},  // no remote answer: the built-in limit, not the cache
      {R"([3])", 200, 10},
      {R"({"RewardMax": )", 200, 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.body + " " + std::to_string(c.status));
    NewRun();
    // The cached 3 differs from both 5 and 10, so using it by mistake would show in the rows that
    // expect those.
    Cache(R"({"RewardMax": 3})");
    server.body = c.body;
    server.status = c.status;
    Start();
    // The fetch is over here but no frame has run, so the limit must still be 10. The step after
    // it applies the answer.
    WaitForHttpsFetches();
    EXPECT_EQ(DataManager::RewardMaxCount, 10) << "applied on the main loop, not on the client's thread";
    app->Step();
    EXPECT_EQ(DataManager::RewardMaxCount, c.limit);
  }
}

TEST_F(RemoteConfigTest, AServerThatIsDownLeavesTheBuiltInLimitEvenWithACachedOne) {
  Cache(R"({"RewardMax": 3})");
  // Replaces the address after NewRun has set it and before Start reads it; the test's own server
  // does not listen on this port.
  Settings::Get().remoteConfig["url"] = "https://127.0.0.1:1/config";
  Start();
  Finish();
  EXPECT_EQ(DataManager::RewardMaxCount, 10);
  EXPECT_TRUE(app->Logged("Remote settings: "));
}

TEST_F(RemoteConfigTest, ASlowServerNeverHoldsAFrame) {
  // The answer is held back for 1.5 seconds, so the 30 frames below run while the request is still
  // open.
  server.delayMs = 1500;
  server.body = R"({"RewardMax": 4})";
  Start();
  // Frames go on while the answer is on its way.
  const auto before = Time::frameCount();
  app->Step(30);
  EXPECT_EQ(Time::frameCount() - before, 30);
  EXPECT_EQ(DataManager::RewardMaxCount, 10);
  Finish();
  EXPECT_EQ(DataManager::RewardMaxCount, 4);
}

TEST_F(RemoteConfigTest, AsksAsTheDefaultUserWithAValidEnvironmentOnlyAndKeepsTheAnswer) {
  Settings::Get().remoteConfig["environment_id"] = "0b1c2d3e-4f50-6172-8394-a5b6c7d8e9f0";
  server.body = R"({"RewardMax": 7})";
  Start();
  Finish();
  EXPECT_EQ(server.query, "/config?userId=default-user-id&environmentId=0b1c2d3e-4f50-6172-8394-a5b6c7d8e9f0");
  // The text was sent with a space after the colon and is stored without it: the file holds the
  // parsed settings written out again, not the raw body.
  EXPECT_EQ(ReadFile(app->dataDir() + "/remote_config.json"), R"({"RewardMax":7})");
  // Once per run.
  RemoteConfigManager::instance()->Init();
  // The second Init leaves the fetched value in place.
  EXPECT_EQ(RemoteConfigService::Get().GetInt("RewardMax", 0), 7);
}

// Refused are an empty string, one without hyphens, one ending in a letter that is not
// hexadecimal, and a valid id with more text behind it, which would add a parameter to the query.
TEST(RemoteConfigEnvironment, OnlyAUuidIsSent) {
  EXPECT_TRUE(RemoteConfigService::IsUuid("0b1c2d3e-4f50-6172-8394-a5b6c7d8e9f0"));
  for (const char* bad : {"", "0b1c2d3e4f5061728394a5b6c7d8e9f0", "0b1c2d3e-4f50-6172-8394-a5b6c7d8e9fg",
                          "0b1c2d3e-4f50-6172-8394-a5b6c7d8e9f0&x=1"})
    EXPECT_FALSE(RemoteConfigService::IsUuid(bad)) << bad;
}
