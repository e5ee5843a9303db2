#pragma once
// BackupServer: the transfer-code endpoint and the cloud script over HTTPS.
//
//   GET  /pondrel/uniqueId.php   a new transfer code as the whole body (rate-limited per address)
//   POST /pondrel/SVKCloud.php   putFile / getFile / deleteFile as the game's client sends them
//
// Answers the client relies on: put and delete succeed with 200 and no byte; get answers the stored bytes, or
// 200 with an empty body when there is no such file (also for an unknown user). Refusals are 4xx with a short
// text; a failing database is a 500. Logs name the address, the request and the status, never a key, a user
// or file content.
#include <atomic>
#include <memory>
#include <string>
#include <thread>

#include "backup_store.h"
#include "rate_limiter.h"

namespace httplib {
class SSLServer;
}

struct BackupServerConfig {
  std::string host = "127.0.0.1";
  int port = 8443;  // 0: any free port (see BackupServer::port())
  std::string certFile, keyFile;
  std::string apiKey;
  size_t maxUploadBytes = 1 << 20;
  int codesPerWindow = 20;   // code requests per address per window
  int missesPerWindow = 30;  // downloads of unknown users or files per address per window
  int64_t limitWindowSeconds = 3600;
  int64_t expireSeconds = 365 * 86400;  // backups not written for this long are deleted
  int threads = 32;
  bool quiet = false;  // no request log lines
};

class BackupServer {
 public:
  BackupServer(BackupServerConfig config, std::unique_ptr<BackupStore> store);
  ~BackupServer();

  // Binds and serves on a thread of its own. False with a reason when the address or the certificate fails.
  bool Start(std::string& error);
  // Serves on the calling thread until Stop.
  bool Run(std::string& error);
  void Stop();
  int port() const { return port_; }
  BackupStore& store() { return *store_; }
  // Deletes expired backups now (also done every ten minutes while serving).
  void ExpireNow();

 private:
  bool Bind(std::string& error);
  void Routes();
  static int64_t Now();

  BackupServerConfig config_;
  std::unique_ptr<BackupStore> store_;
  std::unique_ptr<httplib::SSLServer> server_;
  RateLimiter codeLimiter_, missLimiter_;
  int port_ = 0;
  std::thread thread_, sweeper_;
  std::atomic<bool> stopping_{false};
};
