#pragma once
// A TLS peer whose answers the test writes (status, body), for answers a sound backup server never gives, and
// a TCP listener that accepts and never says a word.
#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "server/peers/test_tls.h"
#include "support/temp_dir.h"

namespace httplib {
class SSLServer;
}

class ScriptedPeer {
 public:
  struct Answer {
    int status = 200;
    std::string body;
  };
  // `answer` is called for every request (GET or POST, any path) on the peer's threads.
  explicit ScriptedPeer(std::function<Answer()> answer);
  ~ScriptedPeer();
  bool ok() const { return port_ > 0; }
  const std::string& error() const { return error_; }
  std::string baseUrl() const { return "https://127.0.0.1:" + std::to_string(port_); }
  const TestTls& tls() const { return tls_; }
  int requests() const { return requests_.load(); }

 private:
  TempDir dir_;
  TestTls tls_;
  std::string error_;
  std::unique_ptr<httplib::SSLServer> server_;
  std::thread thread_;
  std::atomic<int> requests_{0};
  int port_ = 0;
};

class SilentPeer {
 public:
  SilentPeer();
  ~SilentPeer();
  std::string baseUrl() const { return "https://127.0.0.1:" + std::to_string(port_); }

 private:
  int fd_ = -1, port_ = 0;
};

// A loopback port that nothing listens on.
int ClosedPort();
