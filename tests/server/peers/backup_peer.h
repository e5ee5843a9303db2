#pragma once
// The backup server run in the test's own process on a free loopback port, with a test CA, a known API key and
// a store in a temporary folder (SQLite) or a given PostgreSQL URL.
#include <memory>
#include <string>

#include "backup_server.h"
#include "server/peers/test_tls.h"
#include "support/temp_dir.h"

class BackupPeer {
 public:
  static constexpr const char* API_KEY = "0123456789ab";
  // `db` empty: SQLite in the peer's folder. `tune` adjusts the configuration before the start.
  explicit BackupPeer(const std::string& db = "", void (*tune)(BackupServerConfig&) = nullptr);
  ~BackupPeer();

  bool ok() const { return server_ != nullptr; }
  const std::string& error() const { return error_; }
  std::string baseUrl() const { return "https://127.0.0.1:" + std::to_string(server_->port()); }
  const TestTls& tls() const { return tls_; }
  BackupServer& server() { return *server_; }
  const std::string& dir() const { return dir_.path(); }

 private:
  TempDir dir_;
  TestTls tls_;
  std::string error_;
  std::unique_ptr<BackupServer> server_;
};
